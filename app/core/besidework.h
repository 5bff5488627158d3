// Work that would take the window's thread for a noticeable time (a password's hash: a second on
// a loaded machine) runs on a thread of its own while the caller's event loop turns, so the window
// paints and answers meanwhile. The work is given copies of what it needs: it touches no widget
// and no shared connection.
#pragma once

#include <functional>

namespace besideWork {

// Runs work on a thread of its own and answers once it is done; what it throws is thrown here.
// The event loop turns meanwhile: the caller's window may have been closed when this returns,
// which it tells by a QPointer. Should the application's loops be ended meanwhile, this waits for
// the work without them.
void run(const std::function<void()>& work);

} // namespace besideWork

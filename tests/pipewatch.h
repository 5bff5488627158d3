// Watches work that must never block in an open of a pipe (a FIFO put where a file belongs): should
// the work not end by the wait's deadline, a reader blocked in the pipe's open is let go by an
// open of its other end, so that the test fails and says so rather than hang.
#pragma once

#include "tests/until.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

class PipeWatch {
public:
    explicit PipeWatch(const QString& pipe) : m_pipe(QFile::encodeName(pipe)) {
        m_watch = std::thread([this] {
            if (until([this] { return m_ended.load(); })) return;
            m_letGo = true;
            ::close(::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK));
        });
    }
    ~PipeWatch() { end(); }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    // The work is over: true when it ended by itself, false when it had to be let go.
    bool end() {
        m_ended = true;
        if (m_watch.joinable()) m_watch.join();
        return !m_letGo;
    }

private:
    QByteArray m_pipe;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_letGo{false};
    std::thread m_watch;
};

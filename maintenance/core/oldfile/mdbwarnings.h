// libmdb reports what it finds wrong in a file with fprintf(stderr, ...). While any older file
// is being read those lines go to the program's log instead of the terminal.
#pragma once

namespace oldfile {

// Installs the redirection for its lifetime; nests and may be held by several threads.
class MdbWarningsToLog {
public:
    MdbWarningsToLog();
    ~MdbWarningsToLog();
    MdbWarningsToLog(const MdbWarningsToLog&) = delete;
    MdbWarningsToLog& operator=(const MdbWarningsToLog&) = delete;
};

} // namespace oldfile

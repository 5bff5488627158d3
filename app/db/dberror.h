// Failures of the database layer. Engine failures carry SQLite's primary result code and its
// message (26 "file is encrypted or is not a database"); failures the layer finds itself carry
// the fixed numbers below, one a situation, which the log has always shown and which never change.
#pragma once

#include "app/core/apperror.h"

namespace db {

class DbError : public AppError {
public:
    using AppError::AppError;
};

// Numbers of the layer's own failures.
enum ErrorNumber : int {
    ErrNoCurrentRecord = 3021, // a field read or a move at BOF/EOF
    ErrItemNotFound = 3265,    // a field, column or table name that does not exist
    ErrClosed = 3704,          // the connection or recordset is closed
    ErrAlreadyOpen = 3705,     // open on an open connection
    ErrRefusedSql = 3001,      // SQL text the layer will not run (several statements, empty)
    ErrBadArgument = 5,        // a value of the wrong kind for the place it goes
};

} // namespace db

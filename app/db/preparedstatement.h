// One statement prepared once and run many times with new values, for bulk writes (imports)
// where preparing the text again for every row would cost more than the write itself.
//
// The statement belongs to the connection it was prepared on and must be destroyed before that
// connection is closed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Connection;

class PreparedStatement {
public:
    // Prepares exactly one statement with "?" placeholders; throws DbError.
    PreparedStatement(Connection& conn, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Binds the values in order, runs the statement to its end and makes it ready for the next
    // run; answers the number of rows changed. Throws DbError.
    int execute(const QVariantList& params);

private:
    int run(const QVariantList& params);
    void bind(int slot, const QVariant& v);

    Connection& m_conn;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_valueCount = 0;
    // Texts and blobs are handed to the engine without a copy of its own: each parameter's
    // bytes stay here until the next run binds it anew (texts reuse their buffer).
    std::vector<QByteArray> m_bytes;
};

} // namespace db

#pragma once

#include <memory>

#include <sqlite3.h>

namespace quenlow::plugins::sql {

// Owning handles for the two SQLite objects we hold: a connection is closed and
// a statement finalised the moment its handle goes away.
struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

using ConnectionHandle = std::unique_ptr<sqlite3, ConnectionCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Resets a cached statement and drops its bindings when a run ends, however it
// ends, so that no statement stays active between commands (VACUUM and
// COMMIT need that) and no value of one run leaks into the next.
class StatementRun {
public:
    explicit StatementRun(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementRun()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementRun(const StatementRun&) = delete;
    StatementRun& operator=(const StatementRun&) = delete;

private:
    sqlite3_stmt* m_statement;
};

}  // namespace quenlow::plugins::sql

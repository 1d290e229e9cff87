#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "bridge/message.h"
#include "plugins/sql/sqlite_handle.h"
#include "plugins/sql/statement_cache.h"

namespace quenlow::plugins::sql {

class Connection;

struct Opened {
    std::unique_ptr<Connection> connection;  // null when the open failed
    std::string error;
};

// One open SQLite database. Not thread-safe: each connection is used from the
// one thread that serves its file.
class Connection {
public:
    // Opens the file, creating it when absent; a new file is put in WAL mode.
    // Every connection enforces foreign keys and waits for a busy file.
    static Opened open(const std::filesystem::path& path);

    // Runs one statement with `values` bound to $1 .. $n. `select` answers the
    // rows as objects keyed by column name, in column order; `execute` answers
    // [rows affected, last insert id]. A failure answers SQLite's own message.
    bridge::Outcome select(const std::string& sql, const bridge::Json& values);
    bridge::Outcome execute(const std::string& sql, const bridge::Json& values);

    // Takes a handle that open() has set up.
    explicit Connection(ConnectionHandle db);

private:
    // The cached statement for `sql` with `values` bound, or null with `error` set.
    sqlite3_stmt* bound_statement(const std::string& sql, const bridge::Json& values, std::string& error);
    std::string last_error() const;

    ConnectionHandle m_db;
    StatementCache m_cache;
};

}  // namespace quenlow::plugins::sql

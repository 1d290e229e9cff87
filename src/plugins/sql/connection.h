#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bridge/message.h"
#include "bridge/result.h"
#include "plugins/sql/file_rules.h"
#include "plugins/sql/sqlite_handle.h"
#include "plugins/sql/statement_cache.h"

namespace quenlow::plugins::sql {

// One open SQLite database. Not thread-safe: each connection is used from the
// one thread that serves its file.
class Connection {
public:
    // Opens the file, creating it (private to the user) when absent; a new
    // file is put in WAL mode. Every connection enforces foreign keys, waits
    // for a busy file and keeps `rules`: ATTACH and VACUUM INTO reach only the
    // folders they name, and a statement that runs past the limit is stopped.
    // It is also hardened: no tokenizer pointers, no extensions, no SQL that
    // corrupts the file on purpose, the file's own schema not trusted, and the
    // functions that reach memory or files refused.
    static bridge::Result<std::unique_ptr<Connection>> open(const std::filesystem::path& path, const FileRules& rules);

    // Runs one statement with `values` bound to $1 .. $n. `select` answers the
    // rows as objects keyed by column name, in column order; `execute` answers
    // [rows affected, last insert id]. A failure answers SQLite's own message.
    bridge::Result<bridge::Json> select(const std::string& sql, const bridge::Json& values);
    bridge::Result<bridge::Json> execute(const std::string& sql, const bridge::Json& values);

    // Runs a statement that only reads and hands `row` each row it yields,
    // while the statement stands on it; `row` answers false to stop there.
    // The time limit holds for each row, not for all of them together.
    // Fails with SQLite's message, or when the statement would write.
    bridge::Result<void> each_row(const std::string& sql, const bridge::Json& values,
                                  const std::function<bool(sqlite3_stmt*)>& row);

    // Rolls back a transaction left open; nothing when none is open.
    void roll_back_open_transaction();

    // Takes a handle that open() has set up.
    Connection(ConnectionHandle db, FileRules rules);

private:
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    static int check_deadline(void* self);
    bridge::Result<void> admit_attach(const char* file) const;
    // Steps `statement` to its end, calling `row` for each row it yields,
    // within the time limit, until `row` answers false. SQLITE_DONE,
    // SQLITE_ROW when `row` stopped it, or the failing code.
    template <typename OnRow>
    int run_to_end(sqlite3_stmt* statement, OnRow row);
    // The error of the statement that just failed: the refusal or time-out
    // this connection decided, else SQLite's own message.
    bridge::Error failure() const;
    // The cached statement for `sql` with `values` bound.
    bridge::Result<sqlite3_stmt*> bound_statement(const std::string& sql, const bridge::Json& values);
    std::string last_error() const;

    ConnectionHandle m_db;
    FileRules m_rules;
    StatementCache m_cache;
    // While a statement steps, an ATTACH can come only from VACUUM INTO.
    bool m_stepping = false;
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    bool m_timed_out = false;
    std::string m_refusal;
};

}  // namespace quenlow::plugins::sql

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "bridge/message.h"
#include "bridge/result.h"
#include "plugins/sql/connection.h"
#include "plugins/sql/sqlite_handle.h"

namespace quenlow::plugins::sql {

// The table files of an export folder, written straight from the database:
// one statement per row, joined by a single line feed, none after the last,
//
//   INSERT OR REPLACE INTO notes (id, title, pinned) VALUES ('n1', 'it''s', 0);
//
// with the columns as the query names them and each cell as the page's own
// writer spells it: NULL, a number's shortest text, or a quoted text with
// every quote doubled. A blob has no literal and is written NULL.

// Whether `name` can stand in SQL text as a table name: a letter or _, then
// letters, digits and _.
bool is_plain_name(std::string_view name);

// A real number as the page prints it: its shortest round-trip digits, in
// plain form from 1e-6 up to below 1e21 and in exponent form ("1e+21",
// "1.5e-7") beyond; -0 is "0". Only finite numbers are given.
std::string number_text(double value);

// Appends the literal of one cell of the row `statement` stands on.
void append_literal(std::string& out, sqlite3_stmt* statement, int column);

struct TableExport {
    // Rows written; 0 leaves the file as it was (or absent).
    std::int64_t statements = 0;
    // Set when the rows could not be read; nothing was written then.
    std::string unreadable;
};

// Writes the rows of `query` as `table`'s statements into the file at `path`,
// a buffer at a time. The file is replaced only once it is whole; a query
// that yields no row, or that fails, leaves it as it was. Fails when the file
// cannot be written; `table` must already be a plain name.
bridge::Result<TableExport> export_table(Connection& connection, const std::string& query, const bridge::Json& values,
                                         std::string_view table, const std::filesystem::path& path);

}  // namespace quenlow::plugins::sql

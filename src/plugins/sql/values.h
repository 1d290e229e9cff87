#pragma once

#include <cstddef>
#include <string>

#include "bridge/message.h"
#include "bridge/result.h"
#include "plugins/sql/sqlite_handle.h"

namespace quenlow::plugins::sql {

// Binds one value of the page to a parameter slot: text, integer, real, null,
// a boolean as 0 or 1, bytes as a blob. Fails for a value that has no SQLite
// form (an object or a list), or with SQLite's message.
bridge::Result<void> bind_value(sqlite3* db, sqlite3_stmt* statement, int slot, const bridge::Json& value,
                                std::size_t position);

// The cell of the current row as the page receives it: integer, real, text,
// null, or bytes for a blob.
bridge::Json read_cell(sqlite3_stmt* statement, int column);

}  // namespace quenlow::plugins::sql

#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "plugins/sql/sqlite_handle.h"

namespace quenlow::plugins::sql {

// A prepared statement and, for each of its SQLite parameter slots, the
// position in the command's value list that fills it ($3 is position 2).
struct PreparedStatement {
    StatementHandle statement;
    std::vector<std::size_t> value_positions;
    std::size_t values_needed = 0;
};

// The prepared statements of one connection keyed by their SQL text, the
// least recently used one dropped past the capacity. Used from the
// connection's own thread only.
class StatementCache {
public:
    explicit StatementCache(std::size_t capacity) : m_capacity(capacity) {}

    PreparedStatement* find(const std::string& sql);
    PreparedStatement& insert(const std::string& sql, PreparedStatement prepared);
    void clear();

private:
    struct Entry {
        std::string sql;
        PreparedStatement prepared;
    };
    std::size_t m_capacity;
    std::list<Entry> m_entries;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};

}  // namespace quenlow::plugins::sql

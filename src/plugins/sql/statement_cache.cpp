/*
 * Keeps statements in a list ordered most recently used first, with a map from SQL text to each
 * list node; find and insert put their entry at the front, so the back entry is evicted first.
 */
#include "plugins/sql/statement_cache.h"

namespace quenlow::plugins::sql {

PreparedStatement* StatementCache::find(const std::string& sql)
{
    auto found = m_index.find(sql);
    if (found == m_index.end())
        return nullptr;
    // splice relinks the node without invalidating any iterator, so the map entry for this SQL
    // stays valid after the move.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return &found->second->prepared;
}

PreparedStatement& StatementCache::insert(const std::string& sql, PreparedStatement prepared)
{
    // Evicting the back entry finalises its statement; with a capacity of 0 the cache still keeps
    // the newest statement, since the empty check lets the first insert through.
    if (m_entries.size() >= m_capacity && !m_entries.empty()) {
        m_index.erase(m_entries.back().sql);
        m_entries.pop_back();
    }
    m_entries.push_front({sql, std::move(prepared)});
    m_index[sql] = m_entries.begin();
    return m_entries.front().prepared;
}

void StatementCache::clear()
{
    m_index.clear();
    m_entries.clear();
}

}  // namespace quenlow::plugins::sql

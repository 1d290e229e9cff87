#include "plugins/sql/connection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "plugins/sql/values.h"

namespace quenlow::plugins::sql {

namespace {

constexpr int k_busy_timeout_ms = 5000;
constexpr std::size_t k_cached_statements = 256;
// How many virtual-machine steps pass between two looks at the clock.
constexpr int k_steps_between_deadline_checks = 10'000;

bool same_letters(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// "$7" and "?7" fill value position 6; anything else is not a positional slot.
std::optional<std::size_t> positional_slot(std::string_view name)
{
    if (name.size() < 2 || (name[0] != '$' && name[0] != '?'))
        return std::nullopt;
    std::size_t number = 0;
    auto digits = name.substr(1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size() || number == 0)
        return std::nullopt;
    return number - 1;
}

// SQLite numbers the slots in order of first appearance, so "$2 ... $1" puts
// $2 in slot 1: map every slot back to the value its name points at.
bridge::Result<void> map_slots(sqlite3_stmt* statement, PreparedStatement& prepared)
{
    int slots = sqlite3_bind_parameter_count(statement);
    for (int slot = 1; slot <= slots; ++slot) {
        const char* name = sqlite3_bind_parameter_name(statement, slot);
        auto position = static_cast<std::size_t>(slot - 1);
        if (name) {
            auto numbered = positional_slot(name);
            if (!numbered)
                return bridge::Error{std::string("parameter ") + name + " is not positional; use $1 .. $n",
                                     bridge::ErrorKind::invalid};
            position = *numbered;
        }
        prepared.value_positions.push_back(position);
        prepared.values_needed = std::max(prepared.values_needed, position + 1);
    }
    return {};
}

// The page's SQL stays inside the user's database: no call through a pointer
// it hands over (fts3_tokenizer), no SQL that corrupts the file on purpose,
// and a schema found in the file (a file put in place by hand can carry
// triggers and views) runs only functions that are harmless wherever they
// are used. Extensions are never loaded.
bridge::Result<void> harden(sqlite3* db)
{
    struct Switch {
        int option;
        int value;
        const char* name;
    };
    for (const Switch& setting : {Switch{SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, "fts3_tokenizer"},
                                  Switch{SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, "load_extension"},
                                  Switch{SQLITE_DBCONFIG_DEFENSIVE, 1, "defensive"},
                                  Switch{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, "trusted_schema"}}) {
        int now = -1;
        if (sqlite3_db_config(db, setting.option, setting.value, &now) != SQLITE_OK || now != setting.value)
            return bridge::Error{std::string("cannot set ") + setting.name + " on the database connection"};
    }
    return {};
}

// Functions the page never calls that reach the host's memory (a tokenizer
// is a pointer) or its file system, whatever SQLite build or extension set
// provides them.
bool is_refused_function(std::string_view name)
{
    constexpr std::array<std::string_view, 5> refused = {"fts3_tokenizer", "load_extension", "readfile", "writefile",
                                                          "edit"};
    return std::ranges::any_of(refused, [name](std::string_view function) { return same_letters(name, function); });
}

bool has_statement(sqlite3* db, const char* tail)
{
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, tail, -1, &raw, nullptr);
    StatementHandle rest(raw);
    return rc != SQLITE_OK || rest != nullptr;
}

}  // namespace

Connection::Connection(ConnectionHandle db, FileRules rules)
    : m_db(std::move(db)), m_rules(std::move(rules)), m_cache(k_cached_statements)
{
    sqlite3_set_authorizer(m_db.get(), authorize, this);
    sqlite3_progress_handler(m_db.get(), k_steps_between_deadline_checks, check_deadline, this);
}

bridge::Result<std::unique_ptr<Connection>> Connection::open(const std::filesystem::path& path, const FileRules& rules)
{
    // An empty file is a new database too: another program may have created
    // it a moment before (a backup tool, the sqlite3 shell).
    std::error_code ignored;
    bool is_new = !std::filesystem::exists(path, ignored) || std::filesystem::file_size(path, ignored) == 0;
    create_private_file(path);

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    ConnectionHandle db(raw);
    if (rc != SQLITE_OK)
        return bridge::Error{db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)};
    sqlite3_busy_timeout(db.get(), k_busy_timeout_ms);
    if (auto hardened = harden(db.get()); !hardened)
        return bridge::Error{hardened.error()};

    // The last statement reads the schema, so that a file that is not a
    // database fails its load rather than its first command.
    for (const char* statement : {"PRAGMA foreign_keys = ON", "SELECT count(*) FROM sqlite_master"}) {
        if (sqlite3_exec(db.get(), statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            return bridge::Error{sqlite3_errmsg(db.get())};
    }
    // The switch needs the file to itself; while another program holds it the
    // load does not fail: the database works on in its current journal mode.
    if (is_new && sqlite3_exec(db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "[sql] %s stays in its journal mode for now: %s\n", path.c_str(), sqlite3_errmsg(db.get()));
    return std::make_unique<Connection>(std::move(db), rules);
}

std::string Connection::last_error() const
{
    return sqlite3_errmsg(m_db.get());
}

bridge::Error Connection::failure() const
{
    if (m_timed_out)
        return {"the statement ran longer than " + std::to_string(m_rules.statement_limit.count()) +
                " ms and was stopped"};
    if (!m_refusal.empty())
        return {m_refusal, bridge::ErrorKind::refused};
    return {last_error()};
}

// Files reach a connection only through ATTACH (VACUUM INTO attaches its
// target while it steps). Settings that move SQLite's own files elsewhere or
// trust the file's schema again are refused, and so are the functions of
// is_refused_function.
int Connection::authorize(void* self, int action, const char* first, const char* second, const char*, const char*)
{
    auto* connection = static_cast<Connection*>(self);
    if (action == SQLITE_PRAGMA && first &&
        (same_letters(first, "temp_store_directory") || same_letters(first, "data_store_directory") ||
         (same_letters(first, "trusted_schema") && second))) {
        connection->m_refusal = std::string("PRAGMA ") + first + " is not allowed";
        return SQLITE_DENY;
    }
    // For a function the name comes second.
    if (action == SQLITE_FUNCTION && second && is_refused_function(second)) {
        connection->m_refusal = std::string("the function ") + second + " is not allowed";
        return SQLITE_DENY;
    }
    if (action != SQLITE_ATTACH)
        return SQLITE_OK;
    auto admitted = connection->admit_attach(first);
    connection->m_refusal = admitted.error();
    return admitted ? SQLITE_OK : SQLITE_DENY;
}

bridge::Result<void> Connection::admit_attach(const char* file) const
{
    const char* what = m_stepping ? "a VACUUM INTO file" : "an attached database";
    if (!file)
        return bridge::Error{std::string(what) + " needs its file name written in the statement"};
    std::string name = file;
    // An empty name and ":memory:" are private databases with no file of their own.
    if (name.empty() || name == ":memory:")
        return {};
    if (same_letters(name.substr(0, 5), "file:"))
        return bridge::Error{std::string(what) + " is named by a path, not a URI: " + name};
    std::error_code ignored;
    std::filesystem::path path = std::filesystem::absolute(name, ignored);
    const auto& folder = m_stepping ? m_rules.backups_folder : m_rules.data_folder;
    if (auto inside = require_inside(folder, path.string(), what); !inside)
        return inside;
    create_private_file(path);
    return {};
}

int Connection::check_deadline(void* self)
{
    auto* connection = static_cast<Connection*>(self);
    if (std::chrono::steady_clock::now() < connection->m_deadline)
        return 0;
    connection->m_timed_out = true;
    return 1;
}

template <typename OnRow>
int Connection::run_to_end(sqlite3_stmt* statement, OnRow row)
{
    m_deadline = std::chrono::steady_clock::now() + m_rules.statement_limit;
    m_stepping = true;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        if (!row())
            break;
    m_stepping = false;
    return rc;
}

void Connection::roll_back_open_transaction()
{
    if (sqlite3_get_autocommit(m_db.get()))
        return;
    m_deadline = std::chrono::steady_clock::now() + m_rules.statement_limit;
    sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bridge::Result<sqlite3_stmt*> Connection::bound_statement(const std::string& sql, const bridge::Json& values)
{
    if (!values.is_array())
        return bridge::Error{"values must be a list", bridge::ErrorKind::invalid};
    m_refusal.clear();
    m_timed_out = false;
    m_deadline = std::chrono::steady_clock::now() + m_rules.statement_limit;
    PreparedStatement* prepared = m_cache.find(sql);
    if (!prepared) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(m_db.get(), sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT,
                               &raw, &tail) != SQLITE_OK)
            return failure();
        PreparedStatement fresh{StatementHandle(raw), {}, 0};
        if (!fresh.statement)
            return bridge::Error{"the sql text holds no statement", bridge::ErrorKind::invalid};
        // A second statement would otherwise be dropped without a word.
        if (tail && has_statement(m_db.get(), tail))
            return bridge::Error{"the sql text holds more than one statement", bridge::ErrorKind::invalid};
        if (auto mapped = map_slots(raw, fresh); !mapped)
            return bridge::Error{mapped.error(), mapped.kind()};
        prepared = &m_cache.insert(sql, std::move(fresh));
    }

    if (values.size() != prepared->values_needed)
        return bridge::Error{"the statement takes " + std::to_string(prepared->values_needed) + " values, " +
                                 std::to_string(values.size()) + " were given",
                             bridge::ErrorKind::invalid};
    sqlite3_stmt* statement = prepared->statement.get();
    for (std::size_t slot = 0; slot < prepared->value_positions.size(); ++slot) {
        std::size_t position = prepared->value_positions[slot];
        auto bound = bind_value(m_db.get(), statement, static_cast<int>(slot + 1), values[position], position);
        if (!bound) {
            sqlite3_clear_bindings(statement);
            return bridge::Error{bound.error(), bound.kind()};
        }
    }
    return statement;
}

bridge::Result<bridge::Json> Connection::select(const std::string& sql, const bridge::Json& values)
{
    auto bound = bound_statement(sql, values);
    if (!bound)
        return bridge::Error{bound.error(), bound.kind()};
    sqlite3_stmt* statement = *bound;
    StatementRun run(statement);

    bridge::Json rows = bridge::Json::array();
    std::vector<std::string> names;
    int rc = run_to_end(statement, [&] {
        if (names.empty()) {
            int columns = sqlite3_column_count(statement);
            for (int column = 0; column < columns; ++column)
                names.emplace_back(sqlite3_column_name(statement, column));
        }
        bridge::Json row = bridge::Json::object();
        for (int column = 0; column < static_cast<int>(names.size()); ++column)
            row[names[static_cast<std::size_t>(column)]] = read_cell(statement, column);
        rows.push_back(std::move(row));
        return true;
    });
    if (rc != SQLITE_DONE)
        return failure();
    return rows;
}

bridge::Result<bridge::Json> Connection::execute(const std::string& sql, const bridge::Json& values)
{
    auto bound = bound_statement(sql, values);
    if (!bound)
        return bridge::Error{bound.error(), bound.kind()};
    sqlite3_stmt* statement = *bound;
    StatementRun run(statement);

    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE;
    // a statement that changed nothing (BEGIN, CREATE) must answer 0.
    sqlite3_int64 total_before = sqlite3_total_changes64(m_db.get());
    int rc = run_to_end(statement, [] { return true; });
    if (rc != SQLITE_DONE)
        return failure();
    bool changed = sqlite3_total_changes64(m_db.get()) != total_before;
    std::int64_t rows_affected = changed ? sqlite3_changes64(m_db.get()) : 0;
    std::int64_t last_insert_id = sqlite3_last_insert_rowid(m_db.get());
    return bridge::Json::array({rows_affected, last_insert_id});
}

bridge::Result<void> Connection::each_row(const std::string& sql, const bridge::Json& values,
                                          const std::function<bool(sqlite3_stmt*)>& row)
{
    auto bound = bound_statement(sql, values);
    if (!bound)
        return bridge::Error{bound.error(), bound.kind()};
    sqlite3_stmt* statement = *bound;
    StatementRun run(statement);
    if (!sqlite3_stmt_readonly(statement))
        return bridge::Error{"the statement would change the database; only a reading statement is run here",
                             bridge::ErrorKind::refused};
    // The limit stops a statement that runs away; one that yields rows
    // steadily, however many, has the whole limit for each next row.
    int rc = run_to_end(statement, [&] {
        m_deadline = std::chrono::steady_clock::now() + m_rules.statement_limit;
        return row(statement);
    });
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return failure();
    return {};
}

}  // namespace quenlow::plugins::sql

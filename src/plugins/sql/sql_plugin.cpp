#include "plugins/sql/sql_plugin.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/args.h"
#include "bridge/path_scope.h"
#include "bridge/worker_pool.h"
#include "config/permission_set.h"
#include "plugins/sql/connection.h"
#include "plugins/sql/database_url.h"
#include "plugins/sql/file_rules.h"
#include "plugins/sql/table_file_export.h"

namespace quenlow::plugins {

namespace {

using bridge::Json;
using bridge::Outcome;
using bridge::Reply;
using bridge::Request;

// One database file: its connection and the one thread that runs the file's
// commands in the order they arrive, each to completion. The connection is
// touched only on that thread; it is null while the file is not loaded.
struct Database {
    std::unique_ptr<sql::Connection> connection;
    bridge::WorkerPool worker{1};  // declared last: drains and joins first

    void run(Reply reply, std::function<Outcome(Database&)> job)
    {
        worker.post([this, reply = std::move(reply), job = std::move(job)] {
            bridge::answer_errors(reply, [&] { reply(job(*this)); });
        });
    }
};

std::string not_loaded(const std::string& url)
{
    return "database not loaded: " + url;
}

// The loaded database a statement names, by its url, and the statement's values.
struct Target {
    std::string url;
    Database* database;
    Json values;
};

// The plugin's state, shared by its handlers. Handlers run on the main thread;
// the lock keeps the tables sound should that ever change.
class SqlState {
public:
    explicit SqlState(const config::Folders& folders)
        : m_folders(folders), m_base(folders.app_data), m_rules{m_base, sql::backups_folder_of(m_base)}
    {
    }

    void load(const Request& request, Reply reply);
    void select(const Request& request, Reply reply);
    void execute(const Request& request, Reply reply);
    void close(const Request& request, Reply reply);
    void export_table(const Request& request, Reply reply);
    void page_gone();

private:
    Database* find(const std::string& url);
    Target target(const Request& request);
    void statement(const Request& request, Reply reply, bool returns_rows);

    const config::Folders& m_folders;
    std::filesystem::path m_base;
    sql::FileRules m_rules;
    std::mutex m_mutex;
    std::map<std::filesystem::path, std::unique_ptr<Database>> m_files;
    std::map<std::string, Database*> m_urls;  // every URL loaded, to its file
};

}  // namespace

// The command table. A command that names a loaded database runs on that
// database's thread; a relative database path lies in the data folder, where
// the page keeps its database, and no database lies outside it. When the page
// goes away, what it left open is rolled back.
bridge::Plugin make_sql_plugin(const PluginEnv& env)
{
    auto state = std::make_shared<SqlState>(env.folders);
    auto command = [state](void (SqlState::*handler)(const Request&, Reply)) -> bridge::Handler {
        return [state, handler](const Request& request, Reply reply) { (state.get()->*handler)(request, std::move(reply)); };
    };
    using bridge::Thread;
    return {"sql",
            {
                {"load", Thread::own, command(&SqlState::load)},
                {"select", Thread::own, command(&SqlState::select)},
                {"execute", Thread::own, command(&SqlState::execute)},
                {"close", Thread::own, command(&SqlState::close)},
                {"export_table", Thread::own, command(&SqlState::export_table)},
            },
            [state] { state->page_gone(); }};
}

namespace {

Database* SqlState::find(const std::string& url)
{
    std::lock_guard lock(m_mutex);
    auto found = m_urls.find(url);
    return found == m_urls.end() ? nullptr : found->second;
}

void SqlState::load(const Request& request, Reply reply)
{
    const std::string& url = bridge::quoted_text_arg(request.args, "db");
    auto path = sql::database_file(url, m_base);
    if (!path)
        bridge::fail(bridge::ErrorKind::invalid, "invalid database url (expected \"sqlite:\" and a path): " + url);
    bridge::check(sql::require_inside(m_base, path->string(), "a database file"));
    Database* database = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_files[*path];
        if (!slot)
            slot = std::make_unique<Database>();
        database = slot.get();
        m_urls[url] = database;
    }
    database->run(std::move(reply), [rules = m_rules, url, path = *path](Database& db) {
        if (!db.connection)
            db.connection = bridge::checked(sql::Connection::open(path, rules));
        return Outcome::success(url);
    });
}

Target SqlState::target(const Request& request)
{
    const std::string& url = bridge::quoted_text_arg(request.args, "db");
    Database* database = find(url);
    if (!database)
        bridge::fail(bridge::ErrorKind::invalid, not_loaded(url));
    const Json* given = bridge::find_arg(request.args, "values");
    return {url, database, given ? *given : Json::array()};
}

void SqlState::statement(const Request& request, Reply reply, bool returns_rows)
{
    const std::string& query = bridge::quoted_text_arg(request.args, "query");
    Target found = target(request);
    found.database->run(std::move(reply), [url = found.url, query, values = std::move(found.values), returns_rows](Database& db) {
        if (!db.connection)
            bridge::fail(bridge::ErrorKind::invalid, not_loaded(url));
        auto done = returns_rows ? db.connection->select(query, values) : db.connection->execute(query, values);
        return Outcome::success(bridge::checked(std::move(done)));
    });
}

void SqlState::select(const Request& request, Reply reply)
{
    statement(request, std::move(reply), true);
}

void SqlState::execute(const Request& request, Reply reply)
{
    statement(request, std::move(reply), false);
}

// Writes the rows of a reading query as a table file of an export folder
// (see table_file_export.h), in the database's turn like any statement. The
// file must lie where the page may write files. Answers {statements}, and
// {statements: 0, unreadable} when the rows could not be read.
void SqlState::export_table(const Request& request, Reply reply)
{
    const std::string path = bridge::text_arg(request.args, "path");
    auto real = bridge::admit_path(config::fs_scope(request.cmd, m_folders), path);
    if (!real)
        bridge::fail(bridge::ErrorKind::refused, bridge::forbidden_path(path));
    const std::string& table = bridge::quoted_text_arg(request.args, "table");
    if (!sql::is_plain_name(table))
        bridge::fail(bridge::ErrorKind::invalid, "the table name must be a plain name (letters, digits and _)");
    const std::string& query = bridge::quoted_text_arg(request.args, "query");
    Target found = target(request);
    found.database->run(std::move(reply), [url = found.url, query, values = std::move(found.values), table,
                                           file = *real](Database& db) {
        if (!db.connection)
            bridge::fail(bridge::ErrorKind::invalid, not_loaded(url));
        auto done = bridge::checked(sql::export_table(*db.connection, query, values, table, file));
        Json answer{{"statements", done.statements}};
        if (!done.unreadable.empty())
            answer["unreadable"] = done.unreadable;
        return Outcome::success(answer);
    });
}

// Closes the named database, or every loaded one when no name is given. The
// close waits behind the commands sent before it.
void SqlState::close(const Request& request, Reply reply)
{
    auto close_job = [](Database& db) {
        db.connection.reset();
        return Outcome::success();
    };
    if (const Json* db = bridge::find_arg(request.args, "db"); db && !db->is_null()) {
        const std::string& url = bridge::quoted_text_arg(request.args, "db");
        Database* database = find(url);
        if (!database)
            bridge::fail(bridge::ErrorKind::invalid, not_loaded(url));
        database->run(std::move(reply), close_job);
        return;
    }

    std::vector<Database*> all;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [path, database] : m_files)
            all.push_back(database.get());
    }
    if (all.empty()) {
        reply(Outcome::success());
        return;
    }
    // One answer once the last of them is closed.
    auto remaining = std::make_shared<std::atomic<std::size_t>>(all.size());
    auto shared_reply = std::make_shared<Reply>(std::move(reply));
    for (Database* database : all) {
        database->run(
            [remaining, shared_reply](const Outcome&) {
                if (remaining->fetch_sub(1) == 1)
                    (*shared_reply)(Outcome::success());
            },
            close_job);
    }
}

// Runs behind every command the old page sent, before any of the next page's.
void SqlState::page_gone()
{
    std::lock_guard lock(m_mutex);
    for (auto& [path, database] : m_files) {
        database->run([](const Outcome&) {},
                      [](Database& db) {
                          if (db.connection)
                              db.connection->roll_back_open_transaction();
                          return Outcome::success();
                      });
    }
}

}  // namespace

}  // namespace quenlow::plugins

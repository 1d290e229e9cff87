/*
 * Checks that the SQL plugin refuses SQL that could reach process memory, load code or touch
 * files, that it keeps the schema untrusted and sqlite_master read-only, and that the page's
 * ordinary statements still run. Each test loads a database through SqlHarness, sends select or
 * execute commands and compares each Outcome's ok flag, error text and JSON value. craft_file
 * writes a database with sqlite3 directly, so the plugin meets a schema it did not create and its
 * triggers and views are checked when first used.
 */
#include <string>
#include <vector>

#include <sqlite3.h>

#include "plugins/sql/sql_harness.h"

using quenlow::bridge::Json;
using quenlow::tests::SqlHarness;

namespace {

// Writes a database file with the sqlite3 library directly, as a file put in
// place by hand would be: its schema holds whatever `statements` create.
void craft_file(const std::filesystem::path& file, const std::vector<std::string>& statements)
{
    // ASSERT_EQ in a void helper returns only from craft_file, so after a failed open the calling
    // test still goes on to load the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const auto& statement : statements) {
        char* error = nullptr;
        // Each statement runs on its own. A failure is reported with the statement and SQLite's
        // message, and the remaining statements still run.
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << statement << ": " << (error ? error : "");
        // sqlite3_free accepts a null pointer, so the buffer is freed whether or not an error was
        // written.
        sqlite3_free(error);
    }
    sqlite3_close(db);
}

}  // namespace

using SqlHardening = SqlHarness;

TEST_F(SqlHardening, functions_that_reach_memory_or_files_are_refused)
{
    std::string url = load(data() / "quenlow.db");
    struct Case {
        std::string sql;
        std::string error;
    };
    // Refused functions give a bare message with no command prefix. The '*' in SQLite's own errors
    // is replaced with the command that ran the case.
    const std::vector<Case> cases = {
        // A tokenizer's value is its address in the host's memory.
        {"SELECT hex(fts3_tokenizer('simple'))", "the function fts3_tokenizer is not allowed"},
        {"SELECT fts3_tokenizer('evil', x'4142434445464748')", "the function fts3_tokenizer is not allowed"},
        {"SELECT FTS3_Tokenizer('simple') AS p", "the function fts3_tokenizer is not allowed"},
        {"SELECT load_extension('" + (outside() / "x.so").string() + "')", "the function load_extension is not allowed"},
        // Never registered: SQLite's own failure, which names the command.
        {"SELECT readfile('/etc/passwd')", "plugin:sql|*: no such function: readfile"},
        {"SELECT writefile('" + (outside() / "x").string() + "', 'x')", "plugin:sql|*: no such function: writefile"},
    };
    // Replaces only the first '*'. For example, "plugin:sql|*: no such function: readfile" with
    // "select" becomes "plugin:sql|select: no such function: readfile". Text with no '*' comes
    // back unchanged.
    auto for_command = [](std::string error, const std::string& command) {
        if (auto star = error.find('*'); star != std::string::npos)
            error.replace(star, 1, command);
        return error;
    };
    // Each case goes through both select and execute, so a refusal cannot depend on which command
    // carries the SQL.
    for (const auto& c : cases) {
        auto selected = select(url, c.sql);
        EXPECT_FALSE(selected.ok) << c.sql;
        EXPECT_EQ(selected.error, for_command(c.error, "select")) << c.sql;
        auto executed = execute(url, c.sql);
        EXPECT_EQ(executed.error, for_command(c.error, "execute")) << c.sql;
    }
    // With no tokenizer registered, the table that would call through it is
    // refused instead of crashing the program; the connection answers on.
    auto table = execute(url, "CREATE VIRTUAL TABLE temp.t USING fts3(tokenize=evil)");
    // The earlier fts3_tokenizer('evil', …) call was refused, so no tokenizer named evil exists
    // and SQLite reports it as unknown.
    EXPECT_FALSE(table.ok);
    EXPECT_EQ(table.error, "plugin:sql|execute: unknown tokenizer: evil");
    // The connection still answers after all the refusals above.
    EXPECT_EQ(select(url, "SELECT 1 AS one").value, Json::parse(R"([{"one":1}])"));
    // The outside() folder is still empty, so neither load_extension nor writefile left a file
    // there.
    EXPECT_TRUE(std::filesystem::is_empty(outside()));
}

TEST_F(SqlHardening, the_schema_is_not_trusted_and_cannot_be_trusted_again)
{
    std::string url = load(data() / "quenlow.db");
    // The freshly loaded connection already reads trusted_schema as 0.
    EXPECT_EQ(select(url, "PRAGMA trusted_schema").value, Json::parse(R"([{"trusted_schema":0}])"));
    // Upper case with ON, mixed case with 1, and the schema-qualified call form are each tried.
    // Refusing all three shows the check ignores case, value spelling and schema prefix.
    for (const char* pragma : {"PRAGMA trusted_schema = ON", "pragma Trusted_Schema = 1", "PRAGMA main.trusted_schema(1)"}) {
        auto outcome = execute(url, pragma);
        EXPECT_FALSE(outcome.ok) << pragma;
        // Only the shared phrase is matched, which leaves the exact wording for each spelling
        // open.
        EXPECT_NE(outcome.error.find("is not allowed"), std::string::npos) << outcome.error;
    }
    EXPECT_EQ(select(url, "PRAGMA trusted_schema").value, Json::parse(R"([{"trusted_schema":0}])"));
}

TEST_F(SqlHardening, sql_cannot_corrupt_the_file_on_purpose)
{
    std::string url = load(data() / "quenlow.db");
    must(url, "CREATE TABLE t (x)");
    // Turning writable_schema on succeeds, yet the direct UPDATE of sqlite_master below is still
    // refused with SQLite's message.
    must(url, "PRAGMA writable_schema = ON");
    auto rewrite = execute(url, "UPDATE sqlite_master SET sql = 'CREATE TABLE t (y)' WHERE name = 't'");
    EXPECT_FALSE(rewrite.ok);
    EXPECT_EQ(rewrite.error, "plugin:sql|execute: table sqlite_master may not be modified");
    // Switching the journal off is ignored: the file stays in WAL mode.
    EXPECT_EQ(select(url, "PRAGMA journal_mode = OFF").value, Json::parse(R"([{"journal_mode":"wal"}])"));
    // Writes still work after these attempts, and sqlite_master keeps the table's original
    // definition.
    must(url, "INSERT INTO t VALUES (1)");
    EXPECT_EQ(select(url, "SELECT sql FROM sqlite_master WHERE name = 't'").value,
              Json::parse(R"j([{"sql":"CREATE TABLE t (x)"}])j"));
}

TEST_F(SqlHardening, a_file_put_in_place_by_hand_runs_no_function_it_should_not)
{
    auto file = data() / "crafted.db";
    // The trigger on t and the view pointer both call fts3_tokenizer, while the view parsed uses
    // json_extract on a column. All three are stored in the schema, not sent as SQL.
    craft_file(file, {
                         "CREATE TABLE t (x)",
                         "CREATE TABLE log (x)",
                         "CREATE TRIGGER leak AFTER INSERT ON t BEGIN "
                         "INSERT INTO log SELECT hex(fts3_tokenizer('simple')); END",
                         "CREATE VIEW pointer AS SELECT fts3_tokenizer('simple') AS p",
                         // Not harmless in every use: refused in a schema that is not trusted.
                         "CREATE VIEW parsed AS SELECT json_extract(x, '$.a') AS a FROM t",
                     });
    // Loading succeeds despite this schema; the refusals come only when the objects are used.
    std::string url = load(file);
    auto inserted = execute(url, "INSERT INTO t VALUES ('{\"a\":1}')");
    EXPECT_FALSE(inserted.ok);
    // The trigger's fts3_tokenizer call fails the whole INSERT, so the final counts show both t
    // and log still empty.
    EXPECT_EQ(inserted.error, "the function fts3_tokenizer is not allowed");
    EXPECT_FALSE(select(url, "SELECT * FROM pointer").ok);
    auto parsed = select(url, "SELECT * FROM parsed");
    EXPECT_FALSE(parsed.ok);
    // A direct json_extract call works in the next test, but inside a view from an untrusted
    // schema SQLite refuses it as unsafe.
    EXPECT_EQ(parsed.error, "plugin:sql|select: unsafe use of json_extract()");
    EXPECT_EQ(select(url, "SELECT count(*) AS n FROM log").value, Json::parse(R"([{"n":0}])"));
    EXPECT_EQ(select(url, "SELECT count(*) AS n FROM t").value, Json::parse(R"([{"n":0}])"));
}

// What the page's schema, migrations, repositories, imports and backups use.
TEST_F(SqlHardening, the_pages_own_kinds_of_statement_still_work)
{
    // Every statement must succeed. They include upserts inside an explicit transaction and a
    // trigger that aborts with RAISE.
    std::string url = load(data() / "quenlow.db");
    for (const char* statement : {
             "CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY, title TEXT NOT NULL DEFAULT '', "
             "pinned INTEGER DEFAULT 0, tags TEXT DEFAULT '[]', created_at INTEGER NOT NULL)",
             "CREATE TABLE IF NOT EXISTS messages (id TEXT PRIMARY KEY, session_id TEXT NOT NULL "
             "REFERENCES sessions(id) ON DELETE CASCADE, content TEXT NOT NULL DEFAULT '')",
             "CREATE UNIQUE INDEX IF NOT EXISTS idx_title ON sessions(title)",
             "ALTER TABLE sessions ADD COLUMN model TEXT DEFAULT NULL",
             "CREATE TRIGGER no_blank BEFORE INSERT ON messages WHEN NEW.content = 'refuse' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END",
             "BEGIN TRANSACTION",
             "INSERT INTO sessions (id, title, created_at) VALUES ('s1', 'a', 1) "
             "ON CONFLICT(id) DO UPDATE SET title = excluded.title",
             "INSERT INTO sessions (id, title, created_at) VALUES ('s1', 'b', 1) "
             "ON CONFLICT(id) DO UPDATE SET title = excluded.title",
             "INSERT INTO messages (id, session_id, content) VALUES ('m1', 's1', 'hello')",
             "COMMIT",
         })
        must(url, statement);
    // The trigger's RAISE(ABORT) message comes back with the execute prefix, and m2 is not stored.
    EXPECT_EQ(execute(url, "INSERT INTO messages (id, session_id, content) VALUES ('m2', 's1', 'refuse')").error,
              "plugin:sql|execute: refused");

    // This yields one row. The second upsert leaves title 'b', tags '[]' gives a length of 0, and
    // "%f" makes the stamp YYYY-MM-DDTHH:MM:SS.SSSZ, which is 24 characters. The padded printf
    // gives "002.5", the added model column is NULL so coalesce gives 'none', and messages is 1
    // because 'refuse' was aborted.
    auto rows = select(url,
                       "SELECT title, json_extract(tags, '$') AS tags, json_array_length(tags) AS n, "
                       "length(strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) AS stamp, lower(hex(randomblob(2))) != '' "
                       "AS random, MAX(created_at) AS m, (SELECT count(*) FROM messages) AS messages, "
                       "printf('%05.1f', 2.5) AS printed, coalesce(model, 'none') AS model FROM sessions");
    ASSERT_TRUE(rows.ok) << rows.error;
    EXPECT_EQ(rows.value, Json::parse(R"([{"title":"b","tags":"[]","n":0,"stamp":24,"random":1,"m":1,
                                          "messages":1,"printed":"002.5","model":"none"}])"));
    EXPECT_EQ(select(url, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name").value,
              Json::parse(R"([{"name":"messages"},{"name":"sessions"}])"));
    // Deleting s1 cascades to its one message, which needs foreign keys enforced on the plugin's
    // connection.
    must(url, "DELETE FROM sessions WHERE id = 's1'");
    EXPECT_EQ(select(url, "SELECT count(*) AS n FROM messages").value, Json::parse(R"([{"n":0}])"));
    // Turning foreign keys on and running VACUUM must also be allowed.
    must(url, "PRAGMA foreign_keys = ON");
    must(url, "VACUUM");
}

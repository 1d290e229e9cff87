/*
 * Tests the SQL plugin's load, close, select and execute commands through SqlHarness. Loading
 * creates or opens a file and answers with the url, which later commands pass back as the db
 * handle. The tests cover WAL for new files, foreign keys and the busy timeout on each connection,
 * relative paths, and one connection per file. They also cover value binding by placeholder
 * number, refusal of bad arguments before anything runs, row shape, execute's [rows affected, last
 * insert id] answer, SQLite's error text, and arrival order for commands sent together.
 * read_directly opens the file read-only beside the plugin so its state can be checked
 * independently.
 */
#include <fstream>
#include <vector>

#include <sqlite3.h>

#include "plugins/sql/sql_harness.h"

using quenlow::bridge::Json;
namespace bridge = quenlow::bridge;
using quenlow::tests::SqlHarness;

namespace {

// The text of one cell read with the sqlite3 library directly, beside the plugin.
std::string read_directly(const std::filesystem::path& file, const std::string& sql)
{
    // A read-only open means the check can neither create nor change the file. If prepare fails or
    // no row comes back, the answer stays "<no row>".
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string text = "<no row>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // The statement is finalized and the connection closed on every path, including a failed
    // prepare.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return text;
}

}  // namespace

using SqlLoad = SqlHarness;

TEST_F(SqlLoad, a_missing_file_is_created_in_wal_mode_and_the_url_is_the_handle)
{
    auto file = data() / "quenlow.db";
    // The url is spelled by hand so it can be compared with the value that load answers.
    std::string url = "sqlite:" + file.string();
    auto outcome = call("load", {{"db", url}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // The answer is the very same url string, and later commands use it as the db argument.
    EXPECT_EQ(outcome.value, url);
    EXPECT_TRUE(std::filesystem::exists(file));
    // The WAL mode is stored in the file itself, so a separate connection sees it too.
    EXPECT_EQ(read_directly(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(select(url, "PRAGMA journal_mode").value, Json::parse(R"([{"journal_mode":"wal"}])"));
}

TEST_F(SqlLoad, an_existing_file_keeps_its_journal_mode)
{
    // The file is created with sqlite3's default journal mode before the plugin sees it. The test
    // expects load to leave that mode as "delete" rather than switch to wal.
    auto file = data() / "old.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (x INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    std::string url = load(file);
    EXPECT_EQ(select(url, "PRAGMA journal_mode").value[0]["journal_mode"], "delete");
}

TEST_F(SqlLoad, every_connection_enforces_foreign_keys_and_waits_when_busy)
{
    std::string url = load(data() / "a.db");
    EXPECT_EQ(select(url, "PRAGMA foreign_keys").value[0]["foreign_keys"], 1);
    EXPECT_EQ(select(url, "PRAGMA busy_timeout").value[0]["timeout"], 5000);
}

TEST_F(SqlLoad, a_relative_path_lies_in_the_data_folder)
{
    // The relative path resolves against the data folder. The answer keeps the relative spelling,
    // and that spelling works as the handle in must below.
    auto outcome = call("load", {{"db", "sqlite:rel.db"}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, "sqlite:rel.db");
    EXPECT_TRUE(std::filesystem::exists(data() / "rel.db"));
    must("sqlite:rel.db", "CREATE TABLE t (x)");
}

TEST_F(SqlLoad, one_file_has_one_connection_whatever_the_spelling)
{
    // The sub folder must exist so that "sub/.." resolves to the data folder.
    std::filesystem::create_directories(data() / "sub");
    std::string plain = load(data() / "one.db");
    std::string other = load(data() / "sub" / ".." / "one.db");
    std::string again = load(data() / "one.db");
    // Only plain and again are compared as strings. The transaction below shows that other reaches
    // the same connection.
    EXPECT_EQ(again, plain);
    // A transaction opened through one spelling is the one the other sees.
    must(plain, "BEGIN TRANSACTION");
    // The second BEGIN fails because the transaction started through plain is open on the shared
    // connection. The COMMIT through other then ends it.
    auto nested = execute(other, "BEGIN TRANSACTION");
    EXPECT_FALSE(nested.ok);
    EXPECT_EQ(nested.error, "plugin:sql|execute: cannot start a transaction within a transaction");
    must(other, "COMMIT");
}

TEST_F(SqlLoad, bad_urls_and_unopenable_files_fail_and_a_later_load_retries)
{
    // The three urls have no scheme, an empty path and another scheme. Each is rejected as invalid
    // with the same message prefix.
    for (const char* url : {"quenlow.db", "sqlite:", "mysql:/x.db"}) {
        auto outcome = call("load", {{"db", url}});
        EXPECT_FALSE(outcome.ok) << url;
        EXPECT_EQ(outcome.kind, bridge::ErrorKind::invalid) << url;
        EXPECT_TRUE(outcome.error.starts_with("plugin:sql|load: invalid database url")) << outcome.error;
    }
    EXPECT_EQ(call("load", Json::object()).error, "plugin:sql|load: missing text argument \"db\"");

    auto folder = data() / "later";
    std::string url = "sqlite:" + (folder / "x.db").string();
    // The folder does not exist yet, so SQLite cannot open the file. The result is
    // ErrorKind::failed with SQLite's message.
    auto missing_folder = call("load", {{"db", url}});
    EXPECT_FALSE(missing_folder.ok);
    EXPECT_EQ(missing_folder.kind, bridge::ErrorKind::failed);
    EXPECT_EQ(missing_folder.error, "plugin:sql|load: unable to open database file");
    // A failed load registers nothing, so the url is not usable.
    EXPECT_EQ(execute(url, "CREATE TABLE t (x)").error, "plugin:sql|execute: database not loaded: " + url);

    std::filesystem::create_directories(folder);
    // Once the folder exists, the same url loads, so the earlier failure is not remembered.
    EXPECT_TRUE(call("load", {{"db", url}}).ok);
    must(url, "CREATE TABLE t (x)");

    auto junk = data() / "junk.db";
    // The junk file is rejected at load time with SQLite's message, not at the first query.
    std::ofstream(junk) << "this is not a database, only some text that is long enough to have a header";
    auto not_database = call("load", {{"db", "sqlite:" + junk.string()}});
    EXPECT_FALSE(not_database.ok);
    EXPECT_EQ(not_database.error, "plugin:sql|load: file is not a database");
}

TEST_F(SqlLoad, commands_on_a_database_not_loaded_or_closed_fail_clearly)
{
    std::string never = "sqlite:" + (data() / "never.db").string();
    // Commands on a url never loaded fail, and the last check shows that trying them creates no
    // file.
    EXPECT_EQ(select(never, "SELECT 1").error, "plugin:sql|select: database not loaded: " + never);
    EXPECT_EQ(call("close", {{"db", never}}).error, "plugin:sql|close: database not loaded: " + never);
    EXPECT_FALSE(std::filesystem::exists(data() / "never.db"));

    std::string url = load(data() / "c.db");
    must(url, "CREATE TABLE t (x)");
    // After close, the url no longer works until the same file is loaded again. The table written
    // before close is still there.
    EXPECT_TRUE(call("close", {{"db", url}}).ok);
    EXPECT_EQ(select(url, "SELECT * FROM t").error, "plugin:sql|select: database not loaded: " + url);
    load(data() / "c.db");
    EXPECT_TRUE(select(url, "SELECT * FROM t").ok);

    std::string second = load(data() / "d.db");
    // Close with no db argument closes every loaded database, so both handles fail afterwards.
    EXPECT_TRUE(call("close", Json::object()).ok);
    EXPECT_FALSE(select(url, "SELECT 1").ok);
    EXPECT_FALSE(select(second, "SELECT 1").ok);
}

using SqlValues = SqlHarness;

TEST_F(SqlValues, values_round_trip_with_their_kind)
{
    std::string url = load(data() / "v.db");
    must(url, "CREATE TABLE v (x)");
    struct Case {
        Json sent;
        Json read;
        const char* type;
    };
    // Each case gives the value sent, the value expected back and SQLite's typeof.
    // 9007199254740993 is 2^53+1, which no double holds exactly, so its round trip shows integers
    // bind as 64-bit integers. The value 1.0 must stay real, and booleans come back as the
    // integers 1 and 0.
    const std::vector<Case> cases = {
        {"纯文本 with emoji 😀", "纯文本 with emoji 😀", "text"},
        {"", "", "text"},
        {2147483648LL, 2147483648LL, "integer"},
        {9007199254740993LL, 9007199254740993LL, "integer"},
        {-4294967296LL, -4294967296LL, "integer"},
        {0.25, 0.25, "real"},
        {1.0, 1.0, "real"},
        {nullptr, nullptr, "null"},
        {true, 1, "integer"},
        {false, 0, "integer"},
        {Json::binary({0, 255, 7}), Json::binary({0, 255, 7}), "blob"},
    };
    for (const auto& c : cases) {
        // The table is emptied before each case, so row 0 always holds the current value.
        must(url, "DELETE FROM v");
        must(url, "INSERT INTO v (x) VALUES ($1)", Json::array({c.sent}));
        auto rows = select(url, "SELECT x, typeof(x) AS t FROM v");
        ASSERT_TRUE(rows.ok) << rows.error;
        EXPECT_EQ(rows.value[0]["x"], c.read) << c.sent.dump();
        // The JSON kind is checked on its own, so a real 1.0 read back as the integer 1 would fail
        // here.
        EXPECT_EQ(rows.value[0]["x"].type(), c.read.type()) << c.sent.dump();
        EXPECT_EQ(rows.value[0]["t"], c.type) << c.sent.dump();
    }
}

TEST_F(SqlValues, placeholders_bind_by_their_number_not_their_place)
{
    std::string url = load(data() / "p.db");
    // $2 takes 10 and $1 takes 1, so sum is 11. Dump compares text, which also fixes the column
    // order as second, first, sum.
    auto rows = select(url, "SELECT $2 AS second, $1 AS first, $2 + $1 AS sum", Json::array({1, 10}));
    ASSERT_TRUE(rows.ok) << rows.error;
    EXPECT_EQ(rows.value.dump(), R"([{"second":10,"first":1,"sum":11}])");

    must(url, "CREATE TABLE t (id TEXT PRIMARY KEY, a TEXT, b TEXT)");
    must(url, "INSERT INTO t (id, a, b) VALUES ($1, $2, $3)", Json::array({"k", "x", "y"}));
    // With the placeholders out of order, b gets "B" and a gets "A" by number.
    must(url, "UPDATE t SET b = $2, a = $3 WHERE id = $1", Json::array({"k", "B", "A"}));
    EXPECT_EQ(select(url, "SELECT a, b FROM t").value.dump(), R"([{"a":"A","b":"B"}])");
}

TEST_F(SqlValues, wrong_values_are_refused_before_anything_runs)
{
    std::string url = load(data() / "w.db");
    must(url, "CREATE TABLE t (x)");
    struct Case {
        const char* sql;
        Json values;
        const char* error;
    };
    // Every case must be refused as invalid before running. The final count of 0 shows that not
    // even the valid first INSERT of the two multi-statement texts ran.
    const std::vector<Case> cases = {
        {"INSERT INTO t VALUES ($1)", Json::array(), "the statement takes 1 values, 0 were given"},
        {"INSERT INTO t VALUES ($1)", Json::array({1, 2}), "the statement takes 1 values, 2 were given"},
        {"INSERT INTO t VALUES ($2)", Json::array({1}), "the statement takes 2 values, 1 were given"},
        {"INSERT INTO t VALUES ($1)", Json::array({Json::object({{"a", 1}})}),
         "value $1 is an object or a list; send it as JSON text"},
        {"INSERT INTO t VALUES ($1)", Json::array({Json::array({1})}),
         "value $1 is an object or a list; send it as JSON text"},
        {"INSERT INTO t VALUES (:name)", Json::array({1}), "parameter :name is not positional; use $1 .. $n"},
        {"INSERT INTO t VALUES ($1)", "1", "values must be a list"},
        {"INSERT INTO t VALUES (1); DELETE FROM t", Json::array(), "the sql text holds more than one statement"},
        {"INSERT INTO t VALUES (1); garbage", Json::array(), "the sql text holds more than one statement"},
        {"  -- nothing", Json::array(), "the sql text holds no statement"},
    };
    for (const auto& c : cases) {
        auto outcome = execute(url, c.sql, c.values);
        EXPECT_EQ(outcome.kind, bridge::ErrorKind::invalid) << c.sql;
        EXPECT_EQ(outcome.error, std::string("plugin:sql|execute: ") + c.error) << c.sql;
    }
    // No case inserted a row.
    EXPECT_EQ(select(url, "SELECT count(*) AS n FROM t").value[0]["n"], 0);
    // A trailing semicolon and comment are one statement.
    must(url, "INSERT INTO t VALUES ($1); -- done", Json::array({1}));
}

TEST_F(SqlValues, rows_keep_column_order_names_and_aggregate_kinds)
{
    std::string url = load(data() / "r.db");
    must(url, "CREATE TABLE t (zeta TEXT, alpha INTEGER, mid REAL, sort_order INTEGER)");
    // An aggregate over an empty table gives one row holding null, while a plain select gives an
    // empty list.
    auto empty_max = select(url, "SELECT MAX(sort_order) as m FROM t");
    EXPECT_EQ(empty_max.value.dump(), R"([{"m":null}])");
    EXPECT_EQ(select(url, "SELECT * FROM t").value, Json::array());

    must(url, "INSERT INTO t VALUES ('z', 2, 1.5, 3), ('y', 1, 2.0, 7)");
    // Columns come in table order, not sorted by name, and the real 2.0 keeps its decimal point in
    // the text.
    EXPECT_EQ(select(url, "SELECT * FROM t ORDER BY alpha").value.dump(),
              R"([{"zeta":"y","alpha":1,"mid":2.0,"sort_order":7},{"zeta":"z","alpha":2,"mid":1.5,"sort_order":3}])");
    EXPECT_EQ(select(url, "SELECT MAX(sort_order) as m, COUNT(*) AS n FROM t").value.dump(), R"([{"m":7,"n":2}])");
}

TEST_F(SqlValues, a_cached_select_follows_a_schema_change)
{
    std::string url = load(data() / "s.db");
    must(url, "CREATE TABLE t (a INTEGER)");
    must(url, "INSERT INTO t VALUES (1)");
    EXPECT_EQ(select(url, "SELECT * FROM t").value.dump(), R"([{"a":1}])");
    must(url, "ALTER TABLE t ADD COLUMN b TEXT DEFAULT 'new'");
    // The same select text, run after ALTER TABLE, shows the new column, so a statement prepared
    // earlier does not keep the old shape.
    EXPECT_EQ(select(url, "SELECT * FROM t").value.dump(), R"([{"a":1,"b":"new"}])");
}

using SqlExecute = SqlHarness;

TEST_F(SqlExecute, answers_rows_affected_and_last_insert_id)
{
    std::string url = load(data() / "e.db");
    // The answer is [rows affected, last insert id]. The updates touch ids 2 and 3, giving 2, and
    // the id stays 3. The next INSERT makes row 4, and DELETE removes all four rows.
    EXPECT_EQ(execute(url, "CREATE TABLE t (id INTEGER PRIMARY KEY, x TEXT)").value, Json::array({0, 0}));
    EXPECT_EQ(execute(url, "INSERT INTO t (x) VALUES ('a'), ('b'), ('c')").value, Json::array({3, 3}));
    EXPECT_EQ(execute(url, "UPDATE t SET x = 'z' WHERE id > 1").value, Json::array({2, 3}));
    // Neither a statement that changes nothing nor one that is no write
    // repeats the count of the write before it.
    EXPECT_EQ(execute(url, "UPDATE t SET x = 'z' WHERE id > 99").value, Json::array({0, 3}));
    EXPECT_EQ(execute(url, "INSERT INTO t (x) VALUES ('d')").value, Json::array({1, 4}));
    EXPECT_EQ(execute(url, "CREATE TABLE u (y)").value, Json::array({0, 4}));
    EXPECT_EQ(execute(url, "DELETE FROM t").value, Json::array({4, 4}));
}

TEST_F(SqlExecute, sql_errors_carry_sqlites_own_message)
{
    std::string url = load(data() / "x.db");
    must(url, "CREATE TABLE t (id TEXT PRIMARY KEY, n TEXT NOT NULL)");
    must(url, "INSERT INTO t VALUES ('a', 'x')");
    struct Case {
        const char* sql;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM nope", "no such table: nope"},
        {"INSERT INTO t VALUES ('a', 'y')", "UNIQUE constraint failed: t.id"},
        {"INSERT INTO t (id) VALUES ('b')", "NOT NULL constraint failed: t.n"},
        {"SELEC 1", "near \"SELEC\": syntax error"},
        {"COMMIT", "cannot commit - no transaction is active"},
    };
    for (const auto& c : cases) {
        auto executed = execute(url, c.sql);
        // SQL errors are ErrorKind::failed, and select and execute carry the same SQLite message
        // with their own prefix.
        EXPECT_EQ(executed.kind, bridge::ErrorKind::failed) << c.sql;
        EXPECT_EQ(executed.error, std::string("plugin:sql|execute: ") + c.error) << c.sql;
        EXPECT_EQ(select(url, c.sql).error, std::string("plugin:sql|select: ") + c.error) << c.sql;
    }
}

TEST_F(SqlExecute, cascades_follow_deletes_and_replacements_of_a_parent)
{
    std::string url = load(data() / "f.db");
    must(url, "CREATE TABLE p (id TEXT PRIMARY KEY, v TEXT)");
    must(url, "CREATE TABLE c (id TEXT PRIMARY KEY, p_id TEXT NOT NULL, FOREIGN KEY (p_id) REFERENCES p(id) ON DELETE CASCADE)");
    must(url, "INSERT INTO p VALUES ('p1', 'a'), ('p2', 'b')");
    must(url, "INSERT INTO c VALUES ('c1', 'p1'), ('c2', 'p1'), ('c3', 'p2')");

    // The count is 1 because only p1 itself is counted, while its children c1 and c2 go by
    // cascade.
    EXPECT_EQ(execute(url, "DELETE FROM p WHERE id = $1", Json::array({"p1"})).value[0], 1);
    EXPECT_EQ(select(url, "SELECT id FROM c").value.dump(), R"([{"id":"c3"}])");
    // As the test expects, replacing p2 counts as deleting the old row. Its child c3 cascades away
    // even though p2 is inserted again.
    must(url, "INSERT OR REPLACE INTO p VALUES ('p2', 'new')");
    EXPECT_EQ(select(url, "SELECT count(*) AS n FROM c").value[0]["n"], 0);
    // A child row whose parent is absent is refused, since foreign keys are enforced.
    EXPECT_EQ(execute(url, "INSERT INTO c VALUES ('c4', 'missing')").error, "plugin:sql|execute: FOREIGN KEY constraint failed");
}

TEST_F(SqlExecute, commands_sent_together_run_in_arrival_order)
{
    std::string url = load(data() / "o.db");
    must(url, "CREATE TABLE t (n INTEGER)");
    std::vector<std::future<quenlow::bridge::Outcome>> answers;
    // The BEGIN, 200 INSERTs and COMMIT are all sent before any answer is awaited. They are
    // checked only as a whole, through the select.
    answers.push_back(send("execute", {{"db", url}, {"query", "BEGIN TRANSACTION"}, {"values", Json::array()}}));
    for (int i = 0; i < 200; ++i)
        answers.push_back(send("execute", {{"db", url}, {"query", "INSERT INTO t VALUES ($1)"}, {"values", {i}}}));
    answers.push_back(send("execute", {{"db", url}, {"query", "COMMIT"}, {"values", Json::array()}}));
    // The select is sent last and must see all 200 rows committed.
    auto last = send("select", {{"db", url}, {"query", "SELECT group_concat(n) AS s, count(*) AS c FROM t"},
                                {"values", Json::array()}});
    for (auto& answer : answers)
        EXPECT_TRUE(answer.get().ok);
    auto rows = last.get();
    EXPECT_EQ(rows.value[0]["c"], 200);
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += (i ? "," : "") + std::to_string(i);
    EXPECT_EQ(rows.value[0]["s"], expected);
}

#include <chrono>
#include <string>

#include <sqlite3.h>
#include <sys/stat.h>

#include "plugins/sql/connection.h"
#include "plugins/sql/sql_harness.h"

using quenlow::bridge::Json;
using quenlow::tests::SqlHarness;
namespace sql = quenlow::plugins::sql;

namespace {

// Rows of a file read with the sqlite3 library directly, as another program sees them.
int count_rows(const std::filesystem::path& file, const std::string& table)
{
    sqlite3* db = nullptr;
    // The file is opened read-only, so counting never creates or changes it. Any failure to open,
    // prepare or step leaves the count at -1. The table name is pasted into the SQL text as given.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    // Both calls run on every path, including failures; finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

unsigned mode_of(const std::filesystem::path& path)
{
    struct stat info {};
    // If stat fails, the zero-filled info gives mode 0, which no test expects.
    stat(path.c_str(), &info);
    return info.st_mode & 0777U;
}

}  // namespace

using SqlConfinement = SqlHarness;

TEST_F(SqlConfinement, databases_outside_the_data_folder_are_refused)
{
    // A directory link inside the data folder that points outside it, so a path that only looks
    // inside must still be refused.
    std::filesystem::create_directory_symlink(outside(), data() / "link-out");
    // Four escapes: an absolute outside path, a .. climb out of the data folder, a relative path,
    // and a path through the link.
    for (const std::string& url :
         {"sqlite:" + (outside() / "x.db").string(), "sqlite:" + (data() / ".." / ".." / "x.db").string(),
          std::string("sqlite:../../outside/x.db"), "sqlite:" + (data() / "link-out" / "x.db").string()}) {
        auto outcome = call("load", {{"db", url}});
        EXPECT_FALSE(outcome.ok) << url;
        EXPECT_NE(outcome.error.find("must lie inside"), std::string::npos) << outcome.error;
    }
    // No refused load may leave a file outside.
    EXPECT_TRUE(std::filesystem::is_empty(outside()));
}

TEST_F(SqlConfinement, attach_reaches_only_files_in_the_data_folder)
{
    std::string url = load(data() / "main.db");
    auto outside_file = (outside() / "copy.db").string();
    struct Case {
        std::string sql;
        Json values;
    };
    for (const Case& attempt : {
             // The same outside file is tried as a literal, as a bound parameter, and as a URI
             // with a VFS option; the last two cases try a .. climb and a relative name.
             Case{"ATTACH DATABASE '" + outside_file + "' AS other", Json::array()},
             Case{"ATTACH DATABASE $1 AS other", Json::array({outside_file})},
             Case{"ATTACH 'file:" + outside_file + "?vfs=unix' AS other", Json::array()},
             Case{"ATTACH '" + (data() / ".." / "x.db").string() + "' AS other", Json::array()},
             Case{"ATTACH 'relative.db' AS other", Json::array()},
         }) {
        auto outcome = execute(url, attempt.sql, attempt.values);
        EXPECT_FALSE(outcome.ok) << attempt.sql;
        EXPECT_NE(outcome.error.find("attached database"), std::string::npos) << outcome.error;
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside()));

    // The allowed forms are a file inside the data folder and an in-memory database, which has no
    // file.
    must(url, "ATTACH DATABASE '" + (data() / "side.db").string() + "' AS side");
    // Creating a table makes SQLite write side.db, so its mode can then be checked.
    must(url, "CREATE TABLE side.t (x)");
    must(url, "ATTACH DATABASE ':memory:' AS scratch");
    EXPECT_EQ(mode_of(data() / "side.db"), 0600U);
}

TEST_F(SqlConfinement, vacuum_into_writes_only_into_the_backups_folder)
{
    quenlow::testing::UsualUmask usual;
    std::string url = load(data() / "quenlow.db");
    must(url, "CREATE TABLE t (x)");
    must(url, "INSERT INTO t VALUES (1), (2)");
    // Refused targets: a path outside the data folder, a path inside it but not in backups, and
    // the file: URI form of an outside path.
    for (const std::string& target : {(outside() / "copy.db").string(), (data() / "copy.db").string(),
                                      "file:" + (outside() / "copy.db").string()}) {
        auto outcome = execute(url, "VACUUM INTO $1", Json::array({target}));
        EXPECT_FALSE(outcome.ok) << target;
        EXPECT_NE(outcome.error.find("a VACUUM INTO file "), std::string::npos) << outcome.error;
    }
    // A literal path is refused too, not only a bound one.
    EXPECT_FALSE(execute(url, "VACUUM INTO '" + (outside() / "literal.db").string() + "'").ok);
    EXPECT_TRUE(std::filesystem::is_empty(outside()));
    EXPECT_FALSE(std::filesystem::exists(data() / "copy.db"));

    std::filesystem::create_directories(data() / "backups");
    auto backup = data() / "backups" / "quenlow-2026-01-01.db";
    // A target inside the backups folder is allowed; the snapshot must hold both rows and be
    // private.
    must(url, "VACUUM INTO $1", Json::array({backup.string()}));
    EXPECT_EQ(count_rows(backup, "t"), 2);
    EXPECT_EQ(mode_of(backup), 0600U);
    // A second snapshot of the same name fails: the file exists.
    EXPECT_FALSE(execute(url, "VACUUM INTO $1", Json::array({backup.string()})).ok);
    // Plain VACUUM works on its own file.
    must(url, "VACUUM");
}

TEST_F(SqlConfinement, pragmas_that_move_sqlites_own_files_are_refused)
{
    std::string url = load(data() / "main.db");
    for (const char* pragma : {"PRAGMA temp_store_directory = '/tmp'", "pragma DATA_STORE_DIRECTORY = '/tmp'"}) {
        auto outcome = execute(url, pragma);
        EXPECT_FALSE(outcome.ok) << pragma;
        EXPECT_NE(outcome.error.find("is not allowed"), std::string::npos) << outcome.error;
    }
}

TEST_F(SqlConfinement, a_new_database_and_its_wal_are_private_to_the_user)
{
    quenlow::testing::UsualUmask usual;
    auto file = data() / "quenlow.db";
    std::string url = load(file);
    must(url, "CREATE TABLE t (x)");
    EXPECT_EQ(mode_of(file), 0600U);
    // The WAL file beside the database must be private as well.
    EXPECT_EQ(mode_of(data() / "quenlow.db-wal"), 0600U);
}

TEST_F(SqlConfinement, the_page_going_away_rolls_back_what_it_left_open)
{
    auto file = data() / "quenlow.db";
    std::string url = load(file);
    must(url, "CREATE TABLE t (x)");
    must(url, "BEGIN");
    must(url, "INSERT INTO t VALUES ('old page')");

    // page_gone drops the transaction begun above, so the 'old page' row is rolled back.
    router.page_gone();
    // The next page's writes are committed at once, visible to other readers.
    must(url, "INSERT INTO t VALUES ('new page')");
    // Another connection sees one row, so the insert after page_gone was committed rather than
    // left in an open transaction.
    EXPECT_EQ(count_rows(file, "t"), 1);
    EXPECT_EQ(select(url, "SELECT x FROM t").value, Json::parse(R"([{"x":"new page"}])"));
    // Nothing open: a new transaction begins cleanly.
    must(url, "BEGIN");
    must(url, "COMMIT");
    // After a commit nothing is left open, so this page_gone keeps the committed row.
    router.page_gone();
    EXPECT_EQ(count_rows(file, "t"), 1);
}

TEST_F(SqlConfinement, a_new_file_another_program_is_reading_still_loads)
{
    auto file = data() / "quenlow.db";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // The other connection holds a read transaction on the new file while load runs.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);

    ::testing::internal::CaptureStderr();
    auto loaded = call("load", {{"db", "sqlite:" + file.string()}});
    std::string printed = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded.ok) << loaded.error;
    // load succeeds, and prints a notice that the file stays in its journal mode.
    EXPECT_NE(printed.find("stays in its journal mode"), std::string::npos) << printed;
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    std::string url = "sqlite:" + file.string();
    must(url, "CREATE TABLE models (id TEXT)");
    // Once the reader has left, the loaded database takes writes, and another reader sees the new
    // empty table.
    EXPECT_EQ(count_rows(file, "models"), 0);
}

TEST(SqlTimeLimit, a_runaway_statement_is_stopped_and_the_next_one_answers)
{
    auto folder = std::filesystem::temp_directory_path() / ("quenlow-limit-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A 300 ms limit per statement, on a file in a folder of its own for this process.
    sql::FileRules rules{folder, folder / "backups", std::chrono::milliseconds(300)};
    auto opened = sql::Connection::open(folder / "a.db", rules);
    ASSERT_TRUE(opened) << opened.error();

    auto started = std::chrono::steady_clock::now();
    // The recursive CTE has no stop condition, so only the time limit can end it.
    auto runaway = opened.value()->select(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n", Json::array());
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(runaway);
    EXPECT_EQ(runaway.error(), "the statement ran longer than 300 ms and was stopped");
    // The stop comes within five seconds.
    EXPECT_LT(took, std::chrono::seconds(5));

    // The same connection answers the next statement, so the stop left it usable.
    auto next = opened.value()->select("SELECT 1 AS one", Json::array());
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(*next, Json::parse(R"([{"one":1}])"));
    // The connection is closed before its folder is removed.
    opened.value().reset();
    std::filesystem::remove_all(folder);
}

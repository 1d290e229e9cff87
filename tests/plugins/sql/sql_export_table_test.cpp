/*
 * Tests export_table, which runs a reading query and writes each result row as an INSERT OR
 * REPLACE statement into a file inside the allowed file scopes, and number_text, which spells REAL
 * values. The fixture loads e.db, creates a five-column notes table and an export folder under
 * documents, and sends commands through the harness's call. The tests check the exact file text,
 * the reported statement count, and the handling of no rows, unreadable queries, failed writes,
 * refused paths and names, and ordering behind statements queued earlier. Through
 * Connection::each_row, they also check that the time limit applies per row.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "plugins/sql/sql_harness.h"
#include "plugins/sql/table_file_export.h"

using quenlow::bridge::Json;
using quenlow::tests::SqlHarness;
namespace fs = std::filesystem;

TEST(TableFileNumbers, reals_are_spelled_as_the_page_prints_them)
{
    // Values from 1e-6 up to below 1e21 are spelled as plain decimals, and all others with an
    // exponent that carries its sign and no leading zeros. The digits are the shortest that give
    // back the same double, as 0.1 + 0.2 shows, and -0 becomes 0.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.1, "0.1"},
        {-2.5e-7, "-2.5e-7"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {0.1 + 0.2, "0.30000000000000004"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {3.0, "3"},
        {-1.5e300, "-1.5e+300"},
        {9007199254740992.0, "9007199254740992"},
        {1.25e-6, "0.00000125"},
        {123.456e-10, "1.23456e-8"},
    };
    // Each failure names the expected text, since the double itself may print differently.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(quenlow::plugins::sql::number_text(value), text) << text;
}

class SqlExportTable : public SqlHarness {
protected:
    using Outcome = quenlow::bridge::Outcome;

    void SetUp() override
    {
        // Each test gets a fresh e.db with an empty notes table whose columns cover text, integer,
        // real and blob.
        url = load(data() / "e.db");
        must(url, "CREATE TABLE notes (id TEXT PRIMARY KEY, title TEXT, n INTEGER, x REAL, b BLOB)");
        // The export folder lies under documents, a scope the path tests treat as allowed.
        fs::create_directories(folder());
    }

    fs::path folder() const { return folders.documents / "export" / "data"; }

    // The table name is used only in the written statements; the rows and column names come from
    // the query.
    Outcome export_rows(const std::string& query, const fs::path& path, const std::string& table = "notes",
                        Json values = Json::array())
    {
        return call("export_table",
                    {{"db", url}, {"table", table}, {"query", query}, {"values", std::move(values)}, {"path", path.string()}});
    }

    std::string url;
};

TEST_F(SqlExportTable, writes_one_statement_a_row_with_each_cell_spelled_as_the_page_spells_it)
{
    // Row a holds a doubled quote, a semicolon, raw LF and CR LF breaks, non-ASCII text and a
    // blob.
    must(url, "INSERT INTO notes VALUES ('a', 'it''s; (x)' || char(10) || '第二行' || char(13) || char(10) || '😀', -42, 0.5, X'00FF')");
    // SQLite reads 1e999 as infinity.
    must(url, "INSERT INTO notes VALUES ('b', NULL, 1767225600000, 1e999, NULL)");
    // Row c holds a zero byte inside the text and the largest 64-bit integer.
    must(url, "INSERT INTO notes VALUES ('c', 'a' || char(0) || 'b', 9223372036854775807, -2.5e-7, 'text')");
    // Bytes that are not UTF-8 reach the page as U+FFFD, and so does the file.
    must(url, "INSERT INTO notes VALUES ('d', CAST(X'41C328' AS TEXT), 0, 1e21, NULL)");
    auto path = folder() / "notes.sql";
    // Ordering by rowid makes the statements follow insertion order.
    auto outcome = export_rows("SELECT * FROM notes ORDER BY rowid", path);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, Json::parse(R"({"statements": 4})"));
    const std::string head = "INSERT OR REPLACE INTO notes (id, title, n, x, b) VALUES (";
    // Quotes are doubled, line breaks and the zero byte are written raw, and blobs and infinity
    // become NULL. Statements are joined by newlines, with none after the last.
    EXPECT_EQ(read(path), head + "'a', 'it''s; (x)\n第二行\r\n😀', -42, 0.5, NULL);\n" +
                              head + "'b', NULL, 1767225600000, NULL, NULL);\n" +
                              head + "'c', 'a" + std::string(1, '\0') + "b', 9223372036854775807, -2.5e-7, 'text');\n" +
                              head + "'d', 'A\xEF\xBF\xBD(', 0, 1e+21, NULL);");
    EXPECT_EQ(quenlow::testing::mode_of(path), 0600U);
}

TEST_F(SqlExportTable, the_columns_and_values_are_the_querys_own)
{
    must(url, "INSERT INTO notes VALUES ('a', 'secret', 1, NULL, NULL)");
    must(url, "INSERT INTO notes VALUES ('b', 'kept', 2, NULL, NULL)");
    auto path = folder() / "notes.sql";
    // The query renames an empty text as title and filters with a bound value, so the file has
    // only those two columns and only row b.
    auto outcome = export_rows("SELECT id, '' AS title FROM notes WHERE id IS NOT $1 ORDER BY rowid", path, "notes",
                               Json::array({"a"}));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(read(path), "INSERT OR REPLACE INTO notes (id, title) VALUES ('b', '');");
}

TEST_F(SqlExportTable, a_table_larger_than_one_write_comes_out_whole_and_in_order)
{
    // Each of the 6000 rows has a 400-byte title, so the output runs past 2 MiB.
    must(url, "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 6000) "
              "INSERT INTO notes (id, title, n) SELECT printf('n%05d', i), printf('%.400c', 'x'), i FROM k");
    auto path = folder() / "notes.sql";
    auto outcome = export_rows("SELECT id, title, n FROM notes ORDER BY rowid", path);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value["statements"], 6000);
    std::string expected;
    for (int i = 1; i <= 6000; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "n%05d", i);
        if (i > 1)
            expected += '\n';
        expected += "INSERT OR REPLACE INTO notes (id, title, n) VALUES ('" + std::string(id) + "', '" +
                    std::string(400, 'x') + "', " + std::to_string(i) + ");";
    }
    // 2U << 20 is 2,097,152 bytes.
    EXPECT_GT(expected.size(), 2U << 20U);
    EXPECT_EQ(read(path), expected);
}

TEST_F(SqlExportTable, no_rows_and_unreadable_rows_leave_the_file_as_it_was)
{
    auto path = folder() / "notes.sql";
    // put fills the target with earlier content that must survive.
    put(path, "the file of an earlier export");
    // A query with zero rows succeeds with a count of 0.
    auto empty = export_rows("SELECT * FROM notes", path);
    ASSERT_TRUE(empty.ok) << empty.error;
    EXPECT_EQ(empty.value, Json::parse(R"({"statements": 0})"));

    auto unreadable = export_rows("SELECT * FROM missing_table", path);
    // A query that fails to prepare is not a command failure: the answer is ok, counts 0, and
    // carries SQLite's message under unreadable.
    ASSERT_TRUE(unreadable.ok) << unreadable.error;
    EXPECT_EQ(unreadable.value, Json::parse(R"({"statements": 0, "unreadable": "no such table: missing_table"})"));
    EXPECT_EQ(read(path), "the file of an earlier export");
    EXPECT_FALSE(fs::exists(folder() / "absent.sql"));
    // With no rows, an absent target stays absent; no empty file is created.
    EXPECT_TRUE(export_rows("SELECT * FROM notes", folder() / "absent.sql").ok);
    EXPECT_FALSE(fs::exists(folder() / "absent.sql"));
}

TEST_F(SqlExportTable, a_write_that_fails_is_the_commands_failure_and_keeps_what_stood_there)
{
    must(url, "INSERT INTO notes (id) VALUES ('a')");
    // A directory stands where the file should go, so the write fails with the system's error text
    // and the directory is kept.
    fs::create_directories(folder() / "notes.sql");
    auto outcome = export_rows("SELECT * FROM notes", folder() / "notes.sql");
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("Is a directory"), std::string::npos) << outcome.error;
    EXPECT_TRUE(fs::is_directory(folder() / "notes.sql"));

    // A path whose parent folder does not exist fails as well.
    auto missing = export_rows("SELECT * FROM notes", folders.documents / "no-such-folder" / "notes.sql");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("No such file or directory"), std::string::npos) << missing.error;
}

TEST_F(SqlExportTable, paths_outside_the_file_scopes_are_refused_before_anything_runs)
{
    must(url, "INSERT INTO notes (id) VALUES ('a')");
    // A link inside documents that points outside, so a path through it must be refused.
    fs::create_directory_symlink(outside(), folders.documents / "door");
    // An outside path, a .. climb, a path through the link and a relative path each get the same
    // forbidden-path message.
    const std::vector<fs::path> refused = {
        outside() / "notes.sql",
        folders.documents / ".." / ".." / "outside" / "notes.sql",
        folders.documents / "door" / "notes.sql",
        fs::path("relative/notes.sql"),
    };
    for (const auto& path : refused) {
        auto outcome = export_rows("SELECT * FROM notes", path);
        EXPECT_EQ(outcome.error, "forbidden path: " + path.string());
        // Refused before the database is looked up.
        auto unloaded = call("export_table", {{"db", "sqlite:none.db"}, {"table", "notes"}, {"query", "SELECT 1"},
                                              {"path", path.string()}});
        EXPECT_EQ(unloaded.error, "forbidden path: " + path.string());
    }
    // Nothing reached the outside folder.
    EXPECT_TRUE(fs::is_empty(outside()));
}

TEST_F(SqlExportTable, names_that_are_not_plain_and_statements_that_write_are_refused)
{
    must(url, "INSERT INTO notes (id) VALUES ('a')");
    auto path = folder() / "notes.sql";
    // Refused table names: one that adds a second statement, one starting with a digit, the empty
    // name, and one with a space.
    for (const char* table : {"notes; DROP TABLE notes", "1notes", "", "no tes"}) {
        auto outcome = export_rows("SELECT * FROM notes", path, table);
        EXPECT_FALSE(outcome.ok) << table;
        EXPECT_NE(outcome.error.find("plain name"), std::string::npos) << outcome.error;
    }
    // A DELETE with RETURNING yields rows but writes. It is reported as unreadable and not
    // applied, as the unchanged count and the absent file show.
    auto writing = export_rows("DELETE FROM notes RETURNING *", path);
    ASSERT_TRUE(writing.ok) << writing.error;
    EXPECT_NE(writing.value["unreadable"].get<std::string>().find("only a reading statement"), std::string::npos);
    EXPECT_EQ(select(url, "SELECT COUNT(*) AS n FROM notes").value[0]["n"], 1);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SqlExportTable, waits_its_turn_behind_the_statements_sent_before_it)
{
    auto path = folder() / "notes.sql";
    // The open transaction keeps the queued insert uncommitted.
    must(url, "BEGIN TRANSACTION");
    // send queues a command and returns at once; the insert is queued before the export.
    auto insert = send("execute", {{"db", url}, {"query", "INSERT INTO notes (id) VALUES ('late')"}, {"values", Json::array()}});
    auto exported = send("export_table", {{"db", url}, {"table", "notes"}, {"query", "SELECT id FROM notes"},
                                          {"values", Json::array()}, {"path", path.string()}});
    ASSERT_TRUE(insert.get().ok);
    // The export reads the uncommitted 'late' row, so it ran after the insert and on the same
    // connection.
    ASSERT_TRUE(exported.get().ok);
    must(url, "COMMIT");
    EXPECT_EQ(read(path), "INSERT OR REPLACE INTO notes (id) VALUES ('late');");
}

TEST(SqlEachRow, the_time_limit_holds_for_each_row_so_a_long_export_is_not_cut_off)
{
    auto folder = fs::temp_directory_path() / ("quenlow-each-row-" + std::to_string(getpid()));
    fs::create_directories(folder);
    quenlow::plugins::sql::FileRules rules{folder, folder / "backups", std::chrono::milliseconds(300)};
    auto opened = quenlow::plugins::sql::Connection::open(folder / "a.db", rules);
    ASSERT_TRUE(opened) << opened.error();
    auto& connection = *opened.value();

    // Ten rows taken slowly: together past the limit, each well within it.
    int rows = 0;
    // Ten rows with a 60 ms sleep each take about 600 ms, twice the 300 ms limit, yet each row
    // arrives well within it. The callback's ++rows > 0 is always true, so every row is taken.
    auto slow = connection.each_row("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                                    "SELECT i FROM n",
                                    Json::array(), [&](sqlite3_stmt*) {
                                        std::this_thread::sleep_for(std::chrono::milliseconds(60));
                                        return ++rows > 0;
                                    });
    EXPECT_TRUE(slow) << slow.error();
    EXPECT_EQ(rows, 10);

    // A statement that never yields its row is still stopped.
    auto runaway = connection.each_row("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                       "SELECT count(*) FROM n",
                                       Json::array(), [](sqlite3_stmt*) { return true; });
    EXPECT_FALSE(runaway);
    EXPECT_EQ(runaway.error(), "the statement ran longer than 300 ms and was stopped");
    // The connection is closed before its folder is removed.
    opened.value().reset();
    fs::remove_all(folder);
}

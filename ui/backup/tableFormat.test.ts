import { describe, expect, it } from "vitest";
import { parseRow } from "./rowParser";
import { readStatements } from "./statementReader";
import { toSqlLiteral } from "../data";
import { rowStatement, tableText } from "./tableText";

describe("the literals of a table file", () => {
  it.each([
    [null, "NULL"],
    [42, "42"],
    [-3, "-3"],
    [0.1, "0.1"],
    [1e21, "1e+21"],
    [true, "1"],
    [false, "0"],
    ["it's", "'it''s'"],
    ["a;\nb)", "'a;\nb)'"],
    [new Uint8Array([1, 2]), "NULL"],
    [Number.POSITIVE_INFINITY, "NULL"],
  ])("%j is written as %s", (value, literal) => {
    expect(toSqlLiteral(value)).toBe(literal);
  });

  it("writes one statement per row joined by a line feed, with the secrets left out", () => {
    expect(
      tableText("settings", [
        { key: "fontSize", value: "16" },
        { key: "syncTokenEncoded", value: "protected-token" },
        { key: "darkMode", value: "true" },
      ]),
    ).toBe(
      "INSERT OR REPLACE INTO settings (key, value) VALUES ('fontSize', '16');\n" +
        "INSERT OR REPLACE INTO settings (key, value) VALUES ('darkMode', 'true');",
    );
    expect(rowStatement("models", { id: "m", api_key_encoded: "k" })).toContain("'k'");
    expect(tableText("models", [{ id: "m", api_key_encoded: "protected-key", context_window: 8000 }])).toBe(
      "INSERT OR REPLACE INTO models (id, api_key_encoded, context_window) VALUES ('m', '', 8000);",
    );
  });
});

describe("readStatements", () => {
  it.each([
    ["a;b;", ["a", "b"]],
    ["  a ;\n\n b  ", ["a", "b"]],
    ["x('1;2');y", ["x('1;2')", "y"]],
    ["x('it''s;');y;", ["x('it''s;')", "y"]],
    ["x('a\nb;\r\nc');", ["x('a\nb;\r\nc')"]],
    [";;\n;", []],
    ["x('open;", ["x('open;"]],
  ])("%j reads as %j", (text, statements) => {
    expect(readStatements(text)).toEqual(statements);
  });
});

describe("parseRow", () => {
  const columns = new Set(["id", "title", "progress", "x"]);

  it.each([
    ["INSERT OR REPLACE INTO tasks (id, title) VALUES ('t1', 'it''s; (done)');", ["id", "title"], ["t1", "it's; (done)"]],
    ["insert   into\ttasks(id,progress)values('t', -12.5e+2)", ["id", "progress"], ["t", -1250]],
    ["Insert Or Replace Into tasks (id, x) Values ('t', null);", ["id", "x"], ["t", null]],
    ["INSERT INTO tasks (title) VALUES ('第一行\n第二行 😀 \"q\"')", ["title"], ['第一行\n第二行 😀 "q"']],
  ])("accepts %j", (statement, rowColumns, values) => {
    expect(parseRow(statement, "tasks", columns)).toEqual({ row: { columns: rowColumns, values } });
  });

  it.each([
    ["UPDATE tasks SET title = 'x'", "not an INSERT"],
    ["DROP TABLE tasks", "not an INSERT"],
    ["INSERT INTO notes (id) VALUES ('n')", "table notes"],
    ["INSERT INTO tasks (id, secret) VALUES ('t', 's')", "unknown column secret"],
    ["INSERT INTO tasks (id, id) VALUES ('t', 'u')", "named twice"],
    ["INSERT INTO tasks (id, title) VALUES ('t')", "2 columns but 1 values"],
    ["INSERT INTO tasks (id) VALUES ('t'); DROP TABLE tasks;--", "unexpected text"],
    ["INSERT INTO tasks (id) VALUES (lower('T'))", "malformed value list"],
    ["INSERT INTO tasks (id) SELECT id FROM notes", "VALUES expected"],
    ["INSERT OR IGNORE INTO tasks (id) VALUES ('t')", "only INSERT OR REPLACE"],
    ["INSERT INTO tasks (id) VALUES ('unterminated)", "unterminated"],
    ["INSERT INTO tasks (id) VALUES (1x)", "malformed value list"],
    ["INSERT INTO tasks (\"id\") VALUES ('t')", "malformed column list"],
  ])("refuses %j", (statement, reason) => {
    const parsed = parseRow(statement, "tasks", columns);
    expect("reason" in parsed && parsed.reason).toContain(reason);
  });

  it("keeps a hostile value as plain text", () => {
    expect(parseRow("INSERT INTO tasks (id, title) VALUES ('t', '''); DROP TABLE tasks;--')", "tasks", columns)).toEqual({
      row: { columns: ["id", "title"], values: ["t", "'); DROP TABLE tasks;--"] },
    });
  });
});

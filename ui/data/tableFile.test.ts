import { describe, expect, it } from "vitest";
import { insertStatement, parseRow, readStatements, toSqlLiteral } from "./tableFile";

describe("table file text", () => {
  it.each<[unknown, string]>([
    [null, "NULL"],
    [undefined, "NULL"],
    [42, "42"],
    [-3, "-3"],
    [0.5, "0.5"],
    [1e21, "1e+21"],
    [true, "1"],
    [false, "0"],
    ["it's", "'it''s'"],
    ["a;\n(b)\r", "'a;\n(b)\r'"],
    [{ a: 1 }, "NULL"],
    [Number.NaN, "NULL"],
  ])("writes %j as %s", (value, literal) => {
    expect(toSqlLiteral(value)).toBe(literal);
  });

  it("reads statements, ignoring semicolons inside quoted texts", () => {
    const text = "INSERT INTO notes (id, content) VALUES ('1', 'a; b''c;\n');\n  \nINSERT INTO notes (id) VALUES ('2');\nINSERT INTO notes (id) VALUES ('3')  ";
    expect(readStatements(text)).toEqual([
      "INSERT INTO notes (id, content) VALUES ('1', 'a; b''c;\n')",
      "INSERT INTO notes (id) VALUES ('2')",
      "INSERT INTO notes (id) VALUES ('3')",
    ]);
  });

  const known = new Set(["id", "title", "progress"]);

  it("reads back the rows it writes", () => {
    const values = ["x'; DROP TABLE tasks; --", 0.1, null];
    const statement = insertStatement("tasks", ["title", "progress", "id"], values);
    expect(statement).toBe("INSERT OR REPLACE INTO tasks (title, progress, id) VALUES ('x''; DROP TABLE tasks; --', 0.1, NULL);");
    expect(parseRow(statement, "tasks", known)).toEqual({ row: { columns: ["title", "progress", "id"], values } });
    expect(parseRow("insert  into tasks(id)values( -1.5E+3 )", "tasks", known)).toEqual({ row: { columns: ["id"], values: [-1500] } });
  });

  it("reads a text of ten megabytes, quotes inside, as one value", () => {
    // A note with a pasted picture: a long run of Base64 among ordinary text.
    const title = `复习要点; '引号' (一)\n<img src="data:image/png;base64,${"iVBORw0KGgoAAAANSUhEUg".repeat(480_000)}">\n完`;
    const statement = insertStatement("tasks", ["id", "title"], ["big", title]);
    expect(new TextEncoder().encode(statement).length).toBeGreaterThan(10_000_000);
    const [read] = readStatements(`${statement}\n${insertStatement("tasks", ["id"], ["next"])}`);
    expect(parseRow(read, "tasks", known)).toEqual({ row: { columns: ["id", "title"], values: ["big", title] } });
  });

  it.each([
    ["DROP TABLE tasks", "not an INSERT statement"],
    ["UPDATE tasks SET title = 'x'", "not an INSERT statement"],
    ["INSERT INTO notes (id) VALUES ('1')", "the statement is for table notes, not tasks"],
    ["INSERT INTO tasks (secret) VALUES ('1')", "unknown column secret"],
    ["INSERT INTO tasks (id, id) VALUES ('1', '2')", "column id named twice"],
    ["INSERT INTO tasks (id) VALUES ('1'); DROP TABLE tasks", "unexpected text after the statement"],
    ["INSERT INTO tasks (id) VALUES (x'00')", "malformed value list: only NULL, numbers and quoted text are accepted"],
    ["INSERT INTO tasks (id) VALUES ('open", "unterminated text literal"],
  ])("rejects %s", (statement, reason) => {
    expect(parseRow(statement, "tasks", known)).toEqual({ rejected: { reason } });
  });

  it("says the counts of a statement whose columns and values differ", () => {
    expect(parseRow("INSERT INTO tasks (id, title) VALUES ('1')", "tasks", known)).toEqual({
      rejected: { reason: "2 columns but 1 values", counts: { columns: 2, values: 1 } },
    });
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
    expect("rejected" in parsed && parsed.rejected.reason).toContain(reason);
  });

  it("keeps a hostile value as plain text", () => {
    expect(parseRow("INSERT INTO tasks (id, title) VALUES ('t', '''); DROP TABLE tasks;--')", "tasks", columns)).toEqual({
      row: { columns: ["id", "title"], values: ["t", "'); DROP TABLE tasks;--"] },
    });
  });
});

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
      "INSERT INTO notes (id, content) VALUES ('1', 'a; b''c;\n');",
      "INSERT INTO notes (id) VALUES ('2');",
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

  it.each([
    ["DROP TABLE tasks", "not an INSERT statement"],
    ["UPDATE tasks SET title = 'x'", 'unexpected character "="'],
    ["INSERT INTO notes (id) VALUES ('1')", "not a statement for table tasks"],
    ["INSERT INTO tasks (secret) VALUES ('1')", "unknown column secret"],
    ["INSERT INTO tasks (id, id) VALUES ('1', '2')", "column id given twice"],
    ["INSERT INTO tasks (id) VALUES ('1'); DROP TABLE tasks", "text after the statement"],
    ["INSERT INTO tasks (id) VALUES (x'00')", "expected a value"],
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

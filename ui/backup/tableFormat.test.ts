import { describe, expect, it } from "vitest";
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

import { describe, expect, it } from "vitest";
import { errorText } from "./errorText";

const unnamed = new TypeError("");

describe("errorText", () => {
  it.each([
    [new Error("磁盘已满"), "磁盘已满", "磁盘已满", "磁盘已满"],
    [unnamed, "", "TypeError", ""],
    ["plain text", "plain text", "plain text", "plain text"],
    ["", "", "", ""],
    [42, "42", "42", ""],
    [null, "null", "null", ""],
    [undefined, "undefined", "undefined", ""],
    [{ code: 7 }, "[object Object]", "[object Object]", ""],
  ])("reads %j as %j, with its name as %j, as text only as %j", (failure, plain, named, textOnly) => {
    expect(errorText(failure)).toBe(plain);
    expect(errorText(failure, { emptyAsName: true })).toBe(named);
    expect(errorText(failure, { textOnly: true })).toBe(textOnly);
  });
});

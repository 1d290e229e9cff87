import { describe, expect, it } from "vitest";
import { BridgeError } from "./bridgeError";
import { errorText } from "./errorText";

class StoreFault extends Error {}
const unnamed = new TypeError("");
const cyclic: Record<string, unknown> = { a: 1 };
cyclic.self = cyclic;

describe("errorText", () => {
  it.each([
    [new Error("磁盘已满"), "磁盘已满", "磁盘已满", "磁盘已满", "磁盘已满"],
    [new BridgeError("refused", "forbidden path: /etc"), "forbidden path: /etc", "forbidden path: /etc", "forbidden path: /etc", "forbidden path: /etc"],
    [new BridgeError("failed", "plugin:sql|execute: refused by test", "plugin:sql|execute"), "refused by test", "refused by test", "refused by test", "refused by test"],
    [new BridgeError("failed", "disk full: plugin:fs|mkdir: x", "plugin:fs|mkdir"), "disk full: plugin:fs|mkdir: x", "disk full: plugin:fs|mkdir: x", "disk full: plugin:fs|mkdir: x", "disk full: plugin:fs|mkdir: x"],
    [unnamed, "", "TypeError", "", ""],
    [new StoreFault(""), "", "StoreFault", "", ""],
    ["plain text", "plain text", "plain text", "plain text", "plain text"],
    ["", "", "", "", ""],
    [{ message: "Load failed", code: 2 }, "Load failed", "Load failed", "Load failed", "Load failed"],
    [{ code: 7 }, '{"code":7}', '{"code":7}', "", '{"code":7}'],
    [cyclic, "[object Object]", "[object Object]", "", "[object Object]"],
    [42, "42", "42", "", "未知错误"],
    [null, "null", "null", "", "未知错误"],
    [undefined, "undefined", "undefined", "", "未知错误"],
  ])("reads %j as %j, with its name as %j, as text only as %j, with a fallback as %j", (failure, plain, named, textOnly, withFallback) => {
    expect(errorText(failure)).toBe(plain);
    expect(errorText(failure, { emptyAsName: true })).toBe(named);
    expect(errorText(failure, { textOnly: true })).toBe(textOnly);
    expect(errorText(failure, { fallback: "未知错误" })).toBe(withFallback);
  });
});

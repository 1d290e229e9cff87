import { describe, expect, it } from "vitest";
import {
  buildPartialUpdate,
  countOrZero,
  enumOrDefault,
  epochOrZero,
  finiteEpochOrZero,
  flagIsSet,
  isValidTableName,
  jsonList,
  jsonObject,
  newId,
  nowIso,
  numberOr,
  parsedJson,
  presentFields,
  textOr,
  textOrEmpty,
  toSqlValue,
  type UpdateField,
} from "./conventions";

interface Task {
  id: string;
  title: string;
  dueDate: string;
  pinned: boolean;
  tags: string[];
}

const TASK_FIELDS: readonly UpdateField<Task>[] = [
  ["title", "title"],
  ["dueDate", "due_date"],
  ["pinned", "pinned"],
  ["tags", "tags"],
];
const NOW = "2026-01-02T03:04:05.678Z";

describe("ids and times", () => {
  it("makes distinct lower-case version-4 UUIDs", () => {
    const ids = Array.from({ length: 50 }, newId);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("writes the current time in UTC with milliseconds and Z", () => {
    const before = Date.now();
    const text = nowIso();
    expect(text).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(Date.parse(text)).toBeGreaterThanOrEqual(before);
    expect(Date.parse(text)).toBeLessThanOrEqual(Date.now());
  });
});

describe("table names", () => {
  it.each([
    ["tasks", true],
    ["_private", true],
    ["note_versions2", true],
    ["2tasks", false],
    ["", false],
    ["tasks; DROP TABLE settings", false],
    ["tasks--", false],
    ["任务", false],
    ["tasks\n", false],
  ])("%j is valid: %s", (name, valid) => {
    expect(isValidTableName(name)).toBe(valid);
  });
});

describe("values and enumerations", () => {
  it.each([
    [true, 1],
    [false, 0],
    [null, null],
    [undefined, null],
    ["text", "text"],
    [2.5, 2.5],
    [["a", "b"], '["a","b"]'],
    [{ a: 1 }, '{"a":1}'],
  ])("binds %j as %j", (value, bound) => {
    expect(toSqlValue(value)).toEqual(bound);
  });

  it("reads a value outside the set as the default", () => {
    const statuses = ["pending", "done"] as const;
    expect(enumOrDefault("done", statuses, "pending")).toBe("done");
    expect(enumOrDefault("DONE", statuses, "pending")).toBe("pending");
    expect(enumOrDefault(1, statuses, "pending")).toBe("pending");
    expect(enumOrDefault(null, statuses, "pending")).toBe("pending");
  });
});

describe("cell readers", () => {
  it.each([
    ["text", "text", "text", "text"],
    ["", "", "", ""],
    [null, "", "graphing", null],
    [undefined, "", "graphing", null],
    [3, "", "graphing", null],
    [new Uint8Array([1]), "", "graphing", null],
  ])("reads the text cell %j as %j, or its fallback", (value, empty, fallback, optional) => {
    expect(textOrEmpty(value)).toBe(empty);
    expect(textOr(value, "graphing")).toBe(fallback);
    expect(textOr(value, null)).toBe(optional);
  });

  it.each([
    [7, 7, 7],
    [-2.5, -2.5, -2.5],
    [0, 0, 0],
    [null, 128, 0],
    ["7", 128, 0],
    [Number.NaN, Number.NaN, 0],
    [Number.POSITIVE_INFINITY, Number.POSITIVE_INFINITY, 0],
  ])("reads the number cell %j as %j, and as count %j", (value, number, count) => {
    expect(numberOr(value, 128)).toBe(number);
    expect(countOrZero(value)).toBe(count);
  });

  it.each([
    [1767225600000, 1767225600000, 1767225600000],
    ["1767225600000", 1767225600000, 1767225600000],
    [null, 0, 0],
    [undefined, 0, 0],
    ["", 0, 0],
    ["2026-01-01T00:00:00.000Z", 0, 0],
    ["-0", 0, -0],
    ["Infinity", Number.POSITIVE_INFINITY, 0],
    [Number.NaN, Number.NaN, 0],
    [Number.NEGATIVE_INFINITY, Number.NEGATIVE_INFINITY, 0],
  ])("reads the epoch cell %j as %j, or as a finite %j", (value, epoch, finite) => {
    expect(epochOrZero(value)).toBe(epoch);
    expect(finiteEpochOrZero(value)).toBe(finite);
  });

  it.each([
    [1, true],
    [0, false],
    [null, false],
    ["1", false],
    [true, false],
    [2, false],
  ])("reads the flag cell %j as %j", (value, set) => {
    expect(flagIsSet(value)).toBe(set);
  });

  it.each([
    ['["a",1]', ["a", 1], ["a", 1], undefined],
    ["[]", [], [], undefined],
    ['{"kind":"x"}', { kind: "x" }, undefined, { kind: "x" }],
    ["null", null, undefined, undefined],
    ["42", 42, undefined, undefined],
    ["[1,", undefined, undefined, undefined],
    ["", undefined, undefined, undefined],
    [null, undefined, undefined, undefined],
    [3, undefined, undefined, undefined],
  ])("parses the JSON cell %j as %j, as list %j, as object %j", (value, parsed, list, object) => {
    expect(parsedJson(value)).toEqual(parsed);
    expect(jsonList(value)).toEqual(list);
    expect(jsonObject(value)).toEqual(object);
  });
});

describe("buildPartialUpdate", () => {
  it("assigns the present fields in list order, then updated_at, then binds the id", () => {
    const change: Partial<Task> = { tags: ["x"], title: "新标题", pinned: true };
    expect(buildPartialUpdate("tasks", TASK_FIELDS, "t1", change, NOW)).toEqual({
      sql: "UPDATE tasks SET title = $1, pinned = $2, tags = $3, updated_at = $4 WHERE id = $5",
      values: ["新标题", 1, '["x"]', NOW, "t1"],
    });
  });

  it("takes an epoch-millisecond stamp", () => {
    expect(buildPartialUpdate("tasks", TASK_FIELDS, "t1", { title: "t" }, 1767225600000)).toEqual({
      sql: "UPDATE tasks SET title = $1, updated_at = $2 WHERE id = $3",
      values: ["t", 1767225600000, "t1"],
    });
  });

  it("leaves updated_at out when no time is given, for tables without it", () => {
    expect(buildPartialUpdate("tasks", TASK_FIELDS, "t1", { title: "a", pinned: false }, null)).toEqual({
      sql: "UPDATE tasks SET title = $1, pinned = $2 WHERE id = $3",
      values: ["a", 0, "t1"],
    });
  });

  it("never takes a column from the change's keys", () => {
    const hostile = { "title = 'x', status": "done", id: "other", title: "ok" } as unknown as Partial<Task>;
    expect(buildPartialUpdate("tasks", TASK_FIELDS, "t1", hostile, NOW)).toEqual({
      sql: "UPDATE tasks SET title = $1, updated_at = $2 WHERE id = $3",
      values: ["ok", NOW, "t1"],
    });
  });

  it.each([
    ["an empty change", {}],
    ["only unknown fields", { status: "done" }],
    ["only undefined fields", { title: undefined }],
  ])("answers null for %s, so nothing is executed", (_, change) => {
    expect(buildPartialUpdate("tasks", TASK_FIELDS, "t1", change as Partial<Task>, NOW)).toBeNull();
  });

  it("refuses a table name outside the pattern", () => {
    expect(() => buildPartialUpdate("tasks x", TASK_FIELDS, "t1", { title: "a" }, NOW)).toThrow(
      "invalid table name: tasks x",
    );
  });
});

describe("presentFields", () => {
  it("keeps the listed fields that are present, and nothing the list does not name", () => {
    const change = { title: "t", pinned: false, dueDate: undefined, id: "other", "title = 'x'": 1 } as Partial<Task>;
    expect(presentFields(change, TASK_FIELDS)).toEqual({ title: "t", pinned: false });
  });
});

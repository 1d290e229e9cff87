import { afterEach, describe, expect, it } from "vitest";
import {
  clearDatabaseProblem,
  currentDatabaseProblem,
  noteDatabaseError,
  onDatabaseProblem,
  problemOf,
  reportDatabaseProblem,
  type DatabaseProblem,
} from "./databaseProblem";

afterEach(clearDatabaseProblem);

describe("problemOf", () => {
  it.each([
    ["database disk image is malformed", "damaged"],
    ["file is not a database", "damaged"],
    ["attempt to write a readonly database", "readonly"],
    ["no such table: notes", null],
    ["UNIQUE constraint failed: notes.id", null],
    ["database is locked", null],
  ])("%s → %s", (text, kind) => {
    expect(problemOf(new Error(text))).toBe(kind);
  });

  it("reads the cause of an error that wraps the host's", () => {
    expect(problemOf(new Error("数据库连接失败，请重试", { cause: new Error("file is not a database") }))).toBe("damaged");
  });
});

describe("the problem held", () => {
  it("tells its listeners of a new problem and of a heavier one, never of a lighter or the same kind", () => {
    const heard: DatabaseProblem["kind"][] = [];
    const stop = onDatabaseProblem((problem) => heard.push(problem.kind));
    reportDatabaseProblem({ kind: "open", reason: "unable to open database file" });
    reportDatabaseProblem({ kind: "open", reason: "again" });
    expect(noteDatabaseError(new Error("database disk image is malformed"))).toBe(true);
    expect(noteDatabaseError(new Error("attempt to write a readonly database"))).toBe(true);
    expect(noteDatabaseError(new Error("no such table: x"))).toBe(false);
    stop();
    expect(heard).toEqual(["open", "damaged"]);
    expect(currentDatabaseProblem()).toEqual({ kind: "damaged", reason: "database disk image is malformed" });
  });
});

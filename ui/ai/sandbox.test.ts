import { describe, expect, it } from "vitest";
import { assertPathAllowed, isPathInsideWorkspace, normalizePath } from "./sandbox";

describe("normalizePath", () => {
  it.each([
    ["/a/b/../c/./d/", "/a/c/d"],
    ["a//b", "/a/b"],
    ["/../../x", "/x"],
    ["", "/"],
    ["/Notes/A.md", "/Notes/A.md"],
    ["C:\\Users\\U\\App", "c:/Users/U/App"],
    ["//?/C:/x/../y", "//?/c:/y"],
  ])("%j -> %j", (path, normal) => {
    expect(normalizePath(path)).toBe(normal);
  });
});

describe("isPathInsideWorkspace", () => {
  const ws = "/home/u/.local/share/com.quenlow.app";
  it.each<[string, string, boolean]>([
    ["a note", `${ws}/notes/a.md`, true],
    ["the notes folder itself", `${ws}/notes`, true],
    ["an exercise file", `${ws}/exercises/set-1.json`, true],
    ["a data file", `${ws}/data/table.csv`, true],
    ["a doubled separator and a dot", `${ws}/notes//./a.md`, true],
    ["a .. that stays inside", `${ws}/notes/sub/../a.md`, true],
    ["the workspace itself", ws, false],
    ["the database", `${ws}/quenlow.db`, false],
    ["the database log", `${ws}/quenlow.db-wal`, false],
    ["the database shared memory", `${ws}/quenlow.db-shm`, false],
    ["a backup", `${ws}/backups/quenlow-20250314-090502.db`, false],
    ["the database reached through ..", `${ws}/notes/../quenlow.db`, false],
    ["an escape above the workspace", `${ws}/notes/../../../../etc/passwd`, false],
    ["a folder differing in case", `${ws}/Notes/a.md`, false],
    ["a workspace differing in case", "/home/u/.local/share/COM.QUENLOW.APP/notes/a.md", false],
    ["a root followed by more letters", `${ws}/notes2/a.md`, false],
    ["a sibling of the workspace", `${ws}-other/notes/a.md`, false],
    ["a backslash in a name", `${ws}/notes\\..\\..\\quenlow.db`, false],
    ["a backslash where a separator would be", "/home/u/.local/share\\com.quenlow.app/notes/a.md", false],
    ["a relative path", "home/u/.local/share/com.quenlow.app/notes/a.md", false],
    ["a path relative to the workspace", "notes/a.md", false],
    ["an empty path", "", false],
  ])("%s", (_name, path, inside) => {
    expect(isPathInsideWorkspace(path, ws)).toBe(inside);
  });

  it("admits nothing when the workspace is not known", () => {
    expect(isPathInsideWorkspace(`${ws}/notes/a.md`, "")).toBe(false);
    expect(isPathInsideWorkspace("/notes/a.md", "")).toBe(false);
  });

  it("admits extra roots, but never the database or the backups through them", () => {
    expect(isPathInsideWorkspace(`${ws}/exports/a.sql`, ws)).toBe(false);
    expect(isPathInsideWorkspace(`${ws}/exports/a.sql`, ws, ["{workspace}/exports"])).toBe(true);
    expect(isPathInsideWorkspace(`${ws}/quenlow.db`, ws, ["{workspace}"])).toBe(false);
    expect(isPathInsideWorkspace(`${ws}/backups/x.db`, ws, ["{workspace}"])).toBe(false);
    expect(isPathInsideWorkspace(`${ws}/notes/quenlow.db-shm`, ws)).toBe(false);
  });

  const win = "C:\\Users\\u\\AppData\\Roaming\\app";
  it.each<[string, boolean]>([
    ["C:\\Users\\u\\AppData\\Roaming\\app\\notes\\a.md", true],
    ["c:/Users/u/AppData/Roaming/app/data/x", true],
    ["C:\\Users\\U\\AppData\\Roaming\\App\\notes\\a.md", false],
    ["C:/Users/u/AppData/Roaming/app/../other/a.md", false],
    ["c:/Users/u/AppData/Roaming/app2/notes/x", false],
    ["//?/C:/Users/u/AppData/Roaming/app/notes/a.md", false],
    ["Users\\u\\AppData\\Roaming\\app\\notes\\a.md", false],
    ["C:Users\\u\\AppData\\Roaming\\app\\notes\\a.md", false],
  ])("with a drive-letter workspace, %s -> %s", (path, inside) => {
    expect(isPathInsideWorkspace(path, win)).toBe(inside);
  });

  it("assertPathAllowed names the refused path", () => {
    expect(() => assertPathAllowed(`${ws}/quenlow.db`, ws)).toThrow(new Error(`Path not allowed: ${ws}/quenlow.db`));
    expect(() => assertPathAllowed(`${ws}/notes/a.md`, ws)).not.toThrow();
  });
});

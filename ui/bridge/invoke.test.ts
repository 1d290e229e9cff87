import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { BridgeError } from "./bridgeError";
import { invoke } from "./invoke";
import { currentTransport, setTransport } from "./transport";
import { appDataDir, join, tempDir } from "./path";
import { readFile, readTextFile, writeFile, writeTextFile } from "./fs";
import { startBridgeServer, type BridgeServer } from "./testing/bridgeServer";

let server: BridgeServer;

beforeAll(async () => {
  server = await startBridgeServer();
});

afterAll(async () => {
  await server.stop();
});

describe("invoke through the real bridge", () => {
  it("answers a granted command with its value", async () => {
    await expect(invoke<string>("plugin:app|version")).resolves.toBe("1.0.0");
    await expect(appDataDir()).resolves.toBe(`${server.home}/data/com.quenlow.app`);
  });

  it.each([
    ["plugin:window|set_title", { title: "x" }],
    ["plugin:fs|open", { path: "/tmp/x" }],
    ["plugin:nothing|here", {}],
  ])("rejects %s with the exact refusal text", async (cmd, args) => {
    await expect(invoke(cmd, args)).rejects.toMatchObject({ kind: "refused", message: `Command ${cmd} not allowed by ACL` });
  });

  it("refuses a request from another window or origin", async () => {
    const request = { cmd: "plugin:app|version", args: {} };
    const refusal = "Command plugin:app|version not allowed by ACL";
    await expect(server.invokeAs({ window: "other" }, request)).rejects.toThrow(refusal);
    await expect(server.invokeAs({ origin: "https://example.com" }, request)).rejects.toThrow(refusal);
  });

  it("surfaces a scope refusal unchanged", async () => {
    await expect(readTextFile("/etc/passwd")).rejects.toThrow(/^forbidden path: \/etc\/passwd$/);
  });

  it.each([
    ["plugin:window|set_title", { title: "x" }, "refused", "Command plugin:window|set_title not allowed by ACL"],
    ["plugin:fs|read_text_file", { path: "/etc/passwd" }, "refused", "forbidden path: /etc/passwd"],
    ["plugin:fs|read_text_file", {}, "invalid", "plugin:fs|read_text_file: missing text argument path"],
    ["plugin:fs|read_text_file", { path: 7 }, "invalid", "plugin:fs|read_text_file: wrong type for text argument path: number"],
    ["plugin:sql|select", { db: "sqlite:never.db", query: "SELECT 1" }, "invalid", "plugin:sql|select: database not loaded: sqlite:never.db"],
    ["plugin:window|current_monitor", {}, "unavailable", "plugin:window|current_monitor: not implemented"],
  ])("rejects %s %j as a BridgeError of kind %s", async (cmd, args, kind, message) => {
    const failure = await invoke(cmd, args).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(BridgeError);
    expect(failure).toMatchObject({ kind, message, command: cmd });
    expect((failure as BridgeError).reason).toBe(kind === "refused" ? message : message.slice(cmd.length + 2));
  });

  it("rejects work that was tried and failed as failed, naming the command", async () => {
    const missing = await join(await appDataDir(), "none.txt");
    const failure = await readTextFile(missing).catch((error: unknown) => error);
    expect(failure).toMatchObject({ kind: "failed" });
    expect((failure as BridgeError).message).toMatch(/^plugin:fs\|read_text_file: /);
  });

  it("turns what a stand-in transport throws into a failure with its text", async () => {
    const host = currentTransport();
    try {
      for (const [thrown, message] of [
        [new Error("socket closed"), "socket closed"],
        ["plain text", "plain text"],
        [{ kind: "refused", message: "forbidden path: /x" }, "forbidden path: /x"],
        [{ kind: "strange", message: "odd" }, "odd"],
      ] as const) {
        setTransport(() => Promise.reject(thrown));
        const failure = await invoke("plugin:app|version").catch((error: unknown) => error);
        expect(failure).toBeInstanceOf(BridgeError);
        const kind = typeof thrown === "object" && "kind" in thrown && thrown.kind === "refused" ? "refused" : "failed";
        expect(failure).toMatchObject({ kind, message });
      }
      setTransport(null);
      await expect(invoke("plugin:app|version")).rejects.toMatchObject({ kind: "unavailable", message: "plugin:app|version: no host bridge" });
    } finally {
      setTransport(host);
    }
  });

  it("carries bytes both ways", async () => {
    const bytes = new Uint8Array([0, 255, 1, 128, 10, 13, 0]);
    // write_file reaches only the temporary folder, which nothing reads back;
    // write_text_file takes the same raw body into the application-data folder.
    await writeFile(await join(await tempDir(), "raw.bin"), bytes);
    const copy = await join(await appDataDir(), "raw.bin");
    await expect(writeFile(copy, bytes)).rejects.toThrow(`forbidden path: ${copy}`);
    await invoke("plugin:fs|write_text_file", {}, { headers: { path: encodeURIComponent(copy) }, body: bytes });
    const back = await readFile(copy);
    expect(back).toBeInstanceOf(Uint8Array);
    expect(Array.from(back)).toEqual(Array.from(bytes));

    const text = await join(await appDataDir(), "笔记 1.txt");
    await writeTextFile(text, "学习计划 ✅ 🚀");
    await expect(readTextFile(text)).resolves.toBe("学习计划 ✅ 🚀");
  });
});

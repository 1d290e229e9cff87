import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { invoke } from "./invoke";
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
    await expect(invoke(cmd, args)).rejects.toThrow(new Error(`Command ${cmd} not allowed by ACL`));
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

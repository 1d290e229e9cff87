import { existsSync } from "node:fs";
import { rm, writeFile } from "node:fs/promises";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { currentTransport, setTransport } from "../bridge/transport";
import { DB_OPEN_FAILED, getDb } from "./getDb";

let server: BridgeServer;
let sent: string[] = [];

beforeAll(async () => {
  server = await startBridgeServer();
  const real = currentTransport();
  if (!real) throw new Error("the bridge server did not install its transport");
  setTransport((request) => {
    sent.push(request.cmd);
    return real(request);
  });
});

afterAll(async () => {
  await server.stop();
});

describe("getDb", () => {
  it("fails every waiting caller together, then opens once for concurrent callers and keeps the handle", async () => {
    const folder = `${server.home}/data/com.quenlow.app`;
    // A file where the data folder should be: the folder can be neither made
    // nor written, as on a disk that refuses it.
    await rm(folder, { recursive: true });
    await writeFile(folder, "in the way");

    sent = [];
    const failed = await Promise.allSettled([getDb(), getDb(), getDb()]);
    for (const result of failed) {
      expect(result.status).toBe("rejected");
      if (result.status === "rejected") {
        expect(result.reason).toBeInstanceOf(Error);
        expect((result.reason as Error).message).toBe(DB_OPEN_FAILED);
      }
    }
    expect(DB_OPEN_FAILED).toBe("数据库连接失败，请重试");
    expect(sent.filter((cmd) => cmd === "plugin:sql|load")).toHaveLength(1);

    // Once the cause is gone the next call starts afresh and succeeds.
    await rm(folder);
    sent = [];
    const [first, second, third] = await Promise.all([getDb(), getDb(), getDb()]);
    expect(second).toBe(first);
    expect(third).toBe(first);
    expect(first.path).toBe(`sqlite:${folder}/quenlow.db`);
    expect(sent).toEqual(["plugin:path|resolve_directory", "plugin:fs|mkdir", "plugin:sql|load"]);
    expect(existsSync(`${folder}/quenlow.db`)).toBe(true);

    sent = [];
    expect(await getDb()).toBe(first);
    expect(sent).toEqual([]);
    await first.execute("CREATE TABLE t (x INTEGER)");
    await expect(first.select("SELECT count(*) AS n FROM t")).resolves.toEqual([{ n: 0 }]);
  });
});

// A database file that cannot be read (random bytes where quenlow.db should
// be): the chat says that the data could not be read, the reason is logged
// once, and the file is left as it was.
import { randomBytes } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { afterAll, beforeAll, expect, it, vi } from "vitest";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { DB_OPEN_FAILED } from "../data";
import { settingsStore } from "../settings";
import { chatStore } from "./chatStore";
import { DATA_UNREADABLE, sendMessage } from "./sendFlow";
import { sessionStore } from "./sessionStore";

let server: BridgeServer;
let file: string;
const garbage = randomBytes(16384);

beforeAll(async () => {
  server = await startBridgeServer();
  const folder = `${server.home}/data/com.quenlow.app`;
  mkdirSync(folder, { recursive: true });
  file = `${folder}/quenlow.db`;
  writeFileSync(file, garbage);
});
afterAll(() => server.stop());

it("says the data could not be read, logs the reason once and leaves the file alone", async () => {
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});

  await settingsStore.getState().loadFromDB();
  await sessionStore.getState().loadFromDB();
  await sendMessage("你好");

  expect(settingsStore.getState().loadError).toBe(DB_OPEN_FAILED);
  expect(chatStore.getState()).toMatchObject({ error: `${DATA_UNREADABLE}：${DB_OPEN_FAILED}`, messages: [] });
  const reasons = errors.mock.calls.filter(([tag]) => tag === "[database] the database could not be opened:");
  expect(reasons).toEqual([["[database] the database could not be opened:", "file is not a database"]]);
  expect(readFileSync(file).equals(garbage)).toBe(true);
});

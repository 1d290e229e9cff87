import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { modelRepository } from "./modelRepository";
import { insertRow, openPageDatabase, type PageDatabase } from "../data/testing/databases";
import { clearTables, putSettings } from "./testing/database";

let t: PageDatabase;

beforeAll(async () => {
  t = await openPageDatabase();
});
afterAll(() => t.stop());
beforeEach(() => clearTables(t.db));
afterEach(() => {
  vi.restoreAllMocks();
});

const row = (id: string, extra: Record<string, string | number | null> = {}) => ({
  id,
  name: id.toUpperCase(),
  model_name: "m",
  base_url: "https://x.invalid",
  ...extra,
});

describe("reading models", () => {
  it.each<[string, Record<string, string | number | null>, { enabled: boolean; connectionStatus: string }]>([
    ["column defaults", {}, { enabled: true, connectionStatus: "untested" }],
    ["enabled 0", { enabled: 0 }, { enabled: false, connectionStatus: "untested" }],
    ["enabled 2", { enabled: 2 }, { enabled: false, connectionStatus: "untested" }],
    ["connected", { connection_status: "connected" }, { enabled: true, connectionStatus: "connected" }],
    ["disconnected", { connection_status: "disconnected" }, { enabled: true, connectionStatus: "disconnected" }],
    ["another status text", { connection_status: "Connected" }, { enabled: true, connectionStatus: "untested" }],
    ["a null status", { connection_status: null }, { enabled: true, connectionStatus: "untested" }],
  ])("normalises %s", async (_what, extra, expected) => {
    await insertRow(t.db, "models", row("a", extra));
    expect(await modelRepository.getModel("a")).toMatchObject(expected);
  });

  it("maps every column and orders the list by name", async () => {
    await insertRow(t.db, "models", row("b", { name: "Beta" }));
    await insertRow(t.db, "models", row("a", { name: "Alpha", api_key_encoded: "enc", context_window: 4096, provider_kind: "x" }));
    expect(await modelRepository.getAllModels()).toEqual([
      { id: "a", name: "Alpha", modelName: "m", baseUrl: "https://x.invalid", apiKeyEncoded: "enc", enabled: true,
        connectionStatus: "untested", contextWindow: 4096, providerKind: "x" },
      { id: "b", name: "Beta", modelName: "m", baseUrl: "https://x.invalid", apiKeyEncoded: "", enabled: true,
        connectionStatus: "untested", contextWindow: 8000, providerKind: "openai" },
    ]);
    expect(await modelRepository.getModel("missing")).toBeNull();
  });

  // The id and name of the bad row, as SQL.
  it.each([
    ["no id", "NULL, 'Bad'"],
    ["a name that is bytes", "'bad', X'E587'"],
  ])("leaves out and logs a row with %s, and lists the others", async (_, idAndName) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await insertRow(t.db, "models", row("a", { name: "Alpha" }));
    await t.db.execute(`INSERT INTO models (id, name, model_name, base_url) VALUES (${idAndName}, 'm', 'https://x.invalid')`);
    await insertRow(t.db, "models", row("c", { name: "Gamma", provider_kind: null }));
    expect((await modelRepository.getAllModels()).map((model) => [model.id, model.providerKind])).toEqual([
      ["a", "openai"],
      ["c", "openai"],
    ]);
    expect(warn.mock.calls.map(([line]) => line)).toEqual([expect.stringMatching(/^\[modelRepository\] skipped an unreadable row of models/)]);
  });
});

describe("writing models", () => {
  const record = {
    name: "N", modelName: "gpt-4o", baseUrl: "https://x.invalid", apiKeyEncoded: "enc", enabled: false,
    connectionStatus: "connected" as const, contextWindow: 128000, providerKind: "openai",
  };

  it("creates a row with a new UUID and reads it back the same", async () => {
    const created = await modelRepository.createModel(record);
    expect(created).toEqual({ ...record, id: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    expect(await modelRepository.getModel(created.id)).toEqual(created);
    const [stored] = await t.db.select("SELECT enabled FROM models WHERE id = $1", [created.id]);
    expect(stored).toEqual({ enabled: 0 });
  });

  it("updates the patch's columns in the fixed order with numbered parameters", async () => {
    const created = await modelRepository.createModel(record);
    const execute = vi.spyOn(t.db, "execute");
    await modelRepository.updateModel(created.id, { contextWindow: 1, providerKind: "p", name: "Z", enabled: true });
    expect(execute).toHaveBeenCalledWith(
      "UPDATE models SET name = $1, enabled = $2, context_window = $3, provider_kind = $4 WHERE id = $5",
      ["Z", 1, 1, "p", created.id],
    );
    expect(await modelRepository.getModel(created.id)).toEqual({
      ...created, name: "Z", enabled: true, contextWindow: 1, providerKind: "p",
    });
  });

  it("sends nothing for a patch without a known field", async () => {
    const created = await modelRepository.createModel(record);
    const execute = vi.spyOn(t.db, "execute");
    await modelRepository.updateModel(created.id, {});
    await modelRepository.updateModel(created.id, { name: undefined });
    await modelRepository.updateModel(created.id, { id: "other" } as never);
    expect(execute).not.toHaveBeenCalled();
  });

  it("deletes by id", async () => {
    const created = await modelRepository.createModel(record);
    const kept = await modelRepository.createModel(record);
    await modelRepository.deleteModel(created.id);
    expect((await modelRepository.getAllModels()).map((model) => model.id)).toEqual([kept.id]);
  });
});

describe("settings rows", () => {
  it("reads a missing key as null and replaces a value", async () => {
    expect(await modelRepository.getSetting("darkMode")).toBeNull();
    await modelRepository.setSetting("darkMode", "true");
    await modelRepository.setSetting("darkMode", "false");
    expect(await modelRepository.getSetting("darkMode")).toBe("false");
    expect(await t.db.select("SELECT * FROM settings")).toEqual([{ key: "darkMode", value: "false" }]);
  });

  it("takes a key or value with quotes as data", async () => {
    const key = "x'); DROP TABLE settings; --";
    await modelRepository.setSetting(key, "it's");
    expect(await modelRepository.getSetting(key)).toBe("it's");
    await putSettings(t.db, { other: "1" });
    expect((await t.db.select("SELECT key FROM settings ORDER BY key")).length).toBe(2);
  });
});

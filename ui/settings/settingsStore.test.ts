import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { decodeKey, encodeKey, isProtectedKey } from "../data/keyCodec";
import { modelRepository } from "./modelRepository";
import { DEFAULT_SETTINGS, DEFAULT_SHORTCUTS, DEFAULT_SUBJECTS, settingsStore, type SettingsState } from "./settingsStore";
import { insertRow, openPageDatabase, type PageDatabase, settle } from "../data/testing/databases";
import { clearTables, dumpWithSqliteTool, putSettings, storedSettings } from "./testing/database";
import { json, startModelListServer, type ModelListServer } from "./testing/modelListServer";

let t: PageDatabase;
const initialState = settingsStore.getState();
const store = () => settingsStore.getState();

beforeAll(async () => {
  t = await openPageDatabase();
});
afterAll(() => t.stop());
beforeEach(async () => {
  await clearTables(t.db);
  settingsStore.setState(initialState, true);
});
afterEach(() => {
  vi.restoreAllMocks();
});

const base64 = (text: string) => Buffer.from(text, "utf8").toString("base64");

describe("loadFromDB", () => {
  it("gives every default from an empty table", async () => {
    await store().loadFromDB();
    const state = store();
    for (const [key, value] of Object.entries(DEFAULT_SETTINGS)) {
      expect(state[key as keyof SettingsState], key).toEqual(value);
    }
    expect(state.shortcuts).toEqual(DEFAULT_SHORTCUTS);
    expect(state.subjects).toEqual(DEFAULT_SUBJECTS);
    expect(state.activeModelId).toBeNull();
    expect(state.getActiveModel()).toBeUndefined();
    expect(state).toMatchObject({ loaded: true, loadError: null, models: [], syncStatus: "idle", syncError: null });
  });

  it("reads stored text by each key's rule", async () => {
    await putSettings(t.db, {
      activeModelId: "",
      darkMode: "yes",
      fontSize: "30",
      minimizeToTray: "no",
      notifications: "false",
      autoStart: "true",
      boardDensity: "crowded",
      weakPointN: "7",
      weakPointD: "twenty",
      subjects: '["历史","地理"]',
      syncBranch: "",
      syncAutoInterval: "15",
      lastBackupAt: "2026-03-04T05:06:07.000Z",
    });
    await store().loadFromDB();
    expect(store()).toMatchObject({
      activeModelId: null,
      darkMode: false,
      fontSize: 30,
      minimizeToTray: true,
      notifications: false,
      autoStart: true,
      boardDensity: "moderate",
      weakPointN: 7,
      weakPointD: 14,
      subjects: ["历史", "地理"],
      syncBranch: "main",
      syncAutoInterval: 15,
      lastBackupAt: "2026-03-04T05:06:07.000Z",
      loadError: null,
    });
  });

  it("reads a corrupt shortcuts row as the default and still loads everything else", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await insertRow(t.db, "models", { id: "m1", name: "A", model_name: "gpt-4o", base_url: "https://a.invalid" });
    await putSettings(t.db, { shortcuts: '[{"id":"search",', darkMode: "true", activeModelId: "m1" });
    await store().loadFromDB();
    expect(store()).toMatchObject({ loaded: true, loadError: null, darkMode: true, activeModelId: "m1" });
    expect(store().shortcuts).toEqual(DEFAULT_SHORTCUTS);
    expect(store().models.map((model) => model.id)).toEqual(["m1"]);
    expect(warn.mock.calls.flat().join(" ")).toContain("shortcuts");
  });

  it("keeps the previous values when a query fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await putSettings(t.db, { fontSize: "18" });
    await store().loadFromDB();
    await t.db.execute("ALTER TABLE models RENAME TO models_away");
    try {
      await putSettings(t.db, { fontSize: "20" });
      await store().loadFromDB();
    } finally {
      await t.db.execute("ALTER TABLE models_away RENAME TO models");
    }
    expect(store()).toMatchObject({ loaded: true, fontSize: 18 });
    expect(store().loadError).toMatch(/models/);
    expect(warn).toHaveBeenCalledWith("[settingsStore] Load failed:", store().loadError);
    await store().loadFromDB();
    expect(store()).toMatchObject({ loadError: null, fontSize: 20 });
  });
});

describe("setters", () => {
  // [what, call, key, stored text, value in memory]
  const cases: [string, (s: SettingsState) => void, string, string, unknown][] = [
    ["toggleDark", (s) => s.toggleDark(), "darkMode", "true", true],
    ["setFontSize", (s) => s.setFontSize(16), "fontSize", "16", 16],
    ["setFontSize below the range", (s) => s.setFontSize(5), "fontSize", "12", 12],
    ["setFontSize with no number", (s) => s.setFontSize(Number.NaN), "fontSize", "14", 14],
    ["setFontSize above the range", (s) => s.setFontSize(30), "fontSize", "24", 24],
    ["setLanguage", (s) => s.setLanguage("en"), "language", "en", "en"],
    ["setThemeMode", (s) => s.setThemeMode("system"), "themeMode", "system", "system"],
    ["setThemeColor", (s) => s.setThemeColor("green"), "themeColor", "green", "green"],
    ["setAutoStart", (s) => s.setAutoStart(true), "autoStart", "true", true],
    ["setMinimizeToTray", (s) => s.setMinimizeToTray(false), "minimizeToTray", "false", false],
    ["setNotifications", (s) => s.setNotifications(false), "notifications", "false", false],
    ["setAutoSave", (s) => s.setAutoSave(false), "autoSave", "false", false],
    ["setBoardDensity", (s) => s.setBoardDensity("dense"), "boardDensity", "dense", "dense"],
    ["setWeakPointN", (s) => s.setWeakPointN(3), "weakPointN", "3", 3],
    ["setWeakPointM", (s) => s.setWeakPointM(20), "weakPointM", "20", 20],
    ["setWeakPointD", (s) => s.setWeakPointD(90), "weakPointD", "90", 90],
    ["setShortcuts", (s) => s.setShortcuts([{ id: "search", label: "全局搜索", keys: "Ctrl+P" }]), "shortcuts",
      '[{"id":"search","label":"全局搜索","keys":"Ctrl+P"}]', [{ id: "search", label: "全局搜索", keys: "Ctrl+P" }]],
    ["setSubjects", (s) => s.setSubjects(["数学", "历史"]), "subjects", '["数学","历史"]', ["数学", "历史"]],
    ["setSyncEnabled", (s) => s.setSyncEnabled(true), "syncEnabled", "true", true],
    ["setSyncRepoUrl", (s) => s.setSyncRepoUrl("https://git.invalid/me/notes.git"), "syncRepoUrl",
      "https://git.invalid/me/notes.git", "https://git.invalid/me/notes.git"],
    ["setSyncBranch", (s) => s.setSyncBranch("study"), "syncBranch", "study", "study"],
    ["setSyncAutoInterval", (s) => s.setSyncAutoInterval(30), "syncAutoInterval", "30", 30],
    ["setActiveModel", (s) => s.setActiveModel("any-id"), "activeModelId", "any-id", "any-id"],
  ];

  it.each(cases)("%s changes memory at once and stores its text", async (_what, call, key, text, value) => {
    call(store());
    expect(store()[key as keyof SettingsState]).toEqual(value);
    expect(await storedSettings(t.db)).toEqual({ [key]: text });
  });

  it("toggleDark flips back and stores the last value", async () => {
    store().toggleDark();
    store().toggleDark();
    expect(store().darkMode).toBe(false);
    expect(await storedSettings(t.db)).toEqual({ darkMode: "false" });
  });

  it("setShortcut changes only the entry at its index and stores all five", async () => {
    store().setShortcut(4, "Ctrl+Alt+Q");
    const expected = DEFAULT_SHORTCUTS.map((shortcut) =>
      shortcut.id === "quickNote" ? { ...shortcut, keys: "Ctrl+Alt+Q" } : shortcut,
    );
    expect(store().shortcuts).toEqual(expected);
    expect(JSON.parse((await storedSettings(t.db)).shortcuts)).toEqual(expected);
    expect(DEFAULT_SHORTCUTS[4].keys).toBe("Ctrl+Shift+N");
  });

  it("setSyncToken keeps only the protected form, in memory and in the table", async () => {
    await store().setSyncToken("ghp_plainToken123");
    const { syncTokenEncoded } = store();
    expect(isProtectedKey(syncTokenEncoded)).toBe(true);
    expect(await storedSettings(t.db)).toEqual({ syncTokenEncoded });
    await expect(decodeKey(syncTokenEncoded)).resolves.toBe("ghp_plainToken123");
    expect(JSON.stringify(store())).not.toContain("ghp_plainToken123");
    await store().setSyncToken("");
    expect(await storedSettings(t.db)).toEqual({ syncTokenEncoded: "" });
  });

  it("logs a failed write and keeps the new value in memory", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await t.db.execute("ALTER TABLE settings RENAME TO settings_away");
    try {
      store().setWeakPointN(9);
      expect(store().weakPointN).toBe(9);
      await vi.waitFor(() => expect(warn).toHaveBeenCalled());
    } finally {
      await t.db.execute("ALTER TABLE settings_away RENAME TO settings");
    }
    expect(warn.mock.calls[0][0]).toBe("[settingsStore] Failed to save weakPointN:");
    expect(store().weakPointN).toBe(9);
    expect(await storedSettings(t.db)).toEqual({});
  });
});

describe("the legacy rewrite", () => {
  it("protects a plain model key and sync token once, leaving no plain secret in the file", async () => {
    const legacyKey = "sk-legacy-model-key-0123456789";
    const legacyToken = "ghp_legacySyncToken9876";
    await insertRow(t.db, "models", {
      id: "legacy", name: "Legacy", model_name: "gpt-4o", base_url: "https://a.invalid",
      api_key_encoded: base64(legacyKey),
    });
    await putSettings(t.db, { syncTokenEncoded: base64(legacyToken) });

    await store().loadFromDB();

    const [model] = store().models;
    expect(isProtectedKey(model.apiKeyEncoded)).toBe(true);
    expect(isProtectedKey(store().syncTokenEncoded)).toBe(true);
    await expect(decodeKey(model.apiKeyEncoded)).resolves.toBe(legacyKey);
    await expect(decodeKey(store().syncTokenEncoded)).resolves.toBe(legacyToken);
    expect((await modelRepository.getModel("legacy"))?.apiKeyEncoded).toBe(model.apiKeyEncoded);
    expect((await storedSettings(t.db)).syncTokenEncoded).toBe(store().syncTokenEncoded);

    const dump = dumpWithSqliteTool(t.file);
    expect(dump).toContain("legacy");
    for (const secret of [legacyKey, legacyToken, base64(legacyKey), base64(legacyToken)]) {
      expect(dump).not.toContain(secret);
    }

    const rewritten = model.apiKeyEncoded;
    await store().loadFromDB();
    expect(store().models[0].apiKeyEncoded).toBe(rewritten);
  });

  it("leaves a value that does not decode cleanly as it is, and still loads", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const notBase64 = "not base64!";
    const notUtf8 = Buffer.from([0x73, 0x6b, 0xff, 0xfe]).toString("base64");
    await insertRow(t.db, "models", { id: "a", name: "A", model_name: "x", base_url: "https://a.invalid", api_key_encoded: notBase64 });
    await insertRow(t.db, "models", { id: "b", name: "B", model_name: "x", base_url: "https://a.invalid", api_key_encoded: notUtf8 });
    await putSettings(t.db, { syncTokenEncoded: notBase64 });
    await store().loadFromDB();
    expect(store().loadError).toBeNull();
    expect(store().models.map((model) => model.apiKeyEncoded)).toEqual([notBase64, notUtf8]);
    expect(store().syncTokenEncoded).toBe(notBase64);
    expect((await modelRepository.getAllModels()).map((model) => model.apiKeyEncoded)).toEqual([notBase64, notUtf8]);
    expect((await storedSettings(t.db)).syncTokenEncoded).toBe(notBase64);
    expect(JSON.stringify(warn.mock.calls)).not.toContain(notBase64);
  });
});

describe("a load racing a change", () => {
  it("keeps a setting changed after the load read its row", async () => {
    await putSettings(t.db, { fontSize: "20", language: "en" });
    const read = modelRepository.getSettings.bind(modelRepository);
    vi.spyOn(modelRepository, "getSettings").mockImplementation(async () => {
      const values = await read();
      store().setFontSize(16);
      return values;
    });
    await store().loadFromDB();
    expect(store()).toMatchObject({ fontSize: 16, language: "en" });
    expect((await storedSettings(t.db)).fontSize).toBe("16");
  });

  it("keeps a sync token set after the load read its legacy row, in memory and in the table", async () => {
    await putSettings(t.db, { syncTokenEncoded: base64("ghp_old") });
    const read = modelRepository.getSettings.bind(modelRepository);
    let pending: Promise<void> = Promise.resolve();
    vi.spyOn(modelRepository, "getSettings").mockImplementation(async () => {
      const values = await read();
      pending = store().setSyncToken("ghp_new");
      return values;
    });
    await store().loadFromDB();
    await pending;
    await expect(decodeKey(store().syncTokenEncoded)).resolves.toBe("ghp_new");
    await expect(decodeKey((await storedSettings(t.db)).syncTokenEncoded)).resolves.toBe("ghp_new");
  });

  const newModel = { name: "Z", modelName: "gpt-4o", baseUrl: "https://z.invalid", apiKeyEncoded: "k",
    enabled: true, connectionStatus: "untested", providerKind: "openai" } as const;

  it.each<[string, (s: SettingsState) => Promise<unknown>, string[]]>([
    ["an update", (s) => s.updateModel("m1", { name: "Renamed" }), ["Renamed", "B"]],
    ["a delete", (s) => s.deleteModel("m1"), ["B"]],
    ["an add", (s) => s.addModel(newModel), ["A", "B", "Z"]],
  ])("keeps %s of a model made after the load read the models", async (_what, change, names) => {
    await insertRow(t.db, "models", { id: "m1", name: "A", model_name: "x", base_url: "https://a.invalid" });
    await insertRow(t.db, "models", { id: "m2", name: "B", model_name: "x", base_url: "https://a.invalid" });
    await store().loadFromDB();
    const readModels = modelRepository.getAllModels.bind(modelRepository);
    vi.spyOn(modelRepository, "getAllModels").mockImplementation(async () => {
      const models = await readModels();
      await change(store());
      return models;
    });
    await store().loadFromDB();
    expect(store().models.map((model) => model.name)).toEqual(names);
  });
});

describe("model actions", () => {
  const input = (name: string, extra: Partial<Parameters<SettingsState["addModel"]>[0]> = {}) => ({
    name,
    modelName: "gpt-4o",
    baseUrl: "https://api.invalid/v1",
    apiKeyEncoded: "qlsec1:placeholder",
    enabled: true,
    connectionStatus: "untested" as const,
    providerKind: "openai",
    ...extra,
  });

  it("makes the first model active, keeps it after a reload, and a second does not change it", async () => {
    const first = await store().addModel(input("First"));
    expect(first?.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(store().activeModelId).toBe(first?.id);
    expect((await storedSettings(t.db)).activeModelId).toBe(first?.id);

    settingsStore.setState(initialState, true);
    await store().loadFromDB();
    expect(store().getActiveModel()?.name).toBe("First");

    await store().addModel(input("Second"));
    expect(store().activeModelId).toBe(first?.id);
    expect(store().models.map((model) => model.name)).toEqual(["First", "Second"]);
    expect((await storedSettings(t.db)).activeModelId).toBe(first?.id);
  });

  it("makes a new model active when the stored active id matches no model", async () => {
    store().setActiveModel("gone");
    const added = await store().addModel(input("Only"));
    expect(store().activeModelId).toBe(added?.id);
  });

  it("leaves no active model after deleting the active one, and activates no other", async () => {
    const first = await store().addModel(input("First"));
    const second = await store().addModel(input("Second"));
    await store().deleteModel(first?.id ?? "");
    expect(store().activeModelId).toBeNull();
    expect(store().getActiveModel()).toBeUndefined();
    expect(store().models.map((model) => model.id)).toEqual([second?.id]);
    expect((await storedSettings(t.db)).activeModelId).toBe("");
    expect(await modelRepository.getModel(first?.id ?? "")).toBeNull();
  });

  it("keeps the active model when another one is deleted", async () => {
    const first = await store().addModel(input("First"));
    const second = await store().addModel(input("Second"));
    await store().deleteModel(second?.id ?? "");
    expect(store().activeModelId).toBe(first?.id);
  });

  it.each<[string, number | undefined, string, number]>([
    ["0 is estimated", 0, "gpt-4o", 128000],
    ["8000 is estimated", 8000, "gpt-4o", 128000],
    ["a missing one is estimated", undefined, "gpt-4o", 128000],
    ["an unknown name gets the fallback", 8000, "no-such-model", 8192],
    ["the add table is used", 0, "deepseek-flash", 1000000],
    ["any other value is kept", 4096, "gpt-4o", 4096],
  ])("context window on add: %s", async (_what, contextWindow, modelName, expected) => {
    const added = await store().addModel(input("M", { contextWindow, modelName }));
    expect(added?.contextWindow).toBe(expected);
    expect((await modelRepository.getModel(added?.id ?? ""))?.contextWindow).toBe(expected);
  });

  it.each([
    ["a key of only white space", { apiKeyEncoded: " \t " }],
    ["an empty name", { name: "" }],
    ["a base URL of only white space", { baseUrl: "  " }],
  ])("refuses %s, storing nothing", async (_what, change) => {
    await expect(store().addModel({ ...input("M"), ...change })).resolves.toBeUndefined();
    expect(store().models).toEqual([]);
    expect(store().activeModelId).toBeNull();
    expect(await modelRepository.getAllModels()).toEqual([]);
    expect(await storedSettings(t.db)).toEqual({});
  });

  it("raises a failed create before memory changes", async () => {
    await t.db.execute("ALTER TABLE models RENAME TO models_away");
    try {
      await expect(store().addModel(input("M"))).rejects.toThrow(/models/);
    } finally {
      await t.db.execute("ALTER TABLE models_away RENAME TO models");
    }
    expect(store().models).toEqual([]);
    expect(store().activeModelId).toBeNull();
  });

  it("updates the row and the record with the patch's fields only", async () => {
    const added = await store().addModel(input("M"));
    const other = await store().addModel(input("N"));
    const id = added?.id ?? "";
    await store().updateModel(id, { name: "Renamed", enabled: false, connectionStatus: "connected" });
    const expected = { ...added, name: "Renamed", enabled: false, connectionStatus: "connected" };
    expect(store().models).toEqual([expected, other]);
    expect(await modelRepository.getModel(id)).toEqual(expected);
  });

  it("sends nothing for an empty patch and leaves memory as it was", async () => {
    const added = await store().addModel(input("M"));
    const before = store().models;
    const execute = vi.spyOn(t.db, "execute");
    await store().updateModel(added?.id ?? "", {});
    expect(execute).not.toHaveBeenCalled();
    expect(store().models).toBe(before);
  });

  it("getActiveModel ignores enabled", async () => {
    const added = await store().addModel(input("M", { enabled: false }));
    expect(store().getActiveModel()).toEqual(added);
  });
});

describe("detectModelContextWindow", () => {
  let models: ModelListServer;
  beforeAll(async () => {
    models = await startModelListServer();
  });
  afterAll(() => models.close());

  async function addDetectable(modelName: string, baseUrl: string, plainKey = "sk-detect"): Promise<string> {
    const added = await store().addModel({
      name: modelName, modelName, baseUrl, apiKeyEncoded: await encodeKey(plainKey), enabled: true,
      connectionStatus: "untested", contextWindow: 1234, providerKind: "openai",
    });
    return added?.id ?? "";
  }

  async function storedContextWindow(id: string): Promise<number | undefined> {
    await vi.waitFor(async () => expect((await modelRepository.getModel(id))?.contextWindow).not.toBe(1234));
    return (await modelRepository.getModel(id))?.contextWindow;
  }

  it("stores the server's value, sending the decoded key", async () => {
    models.respondWith(json(200, { data: [{ id: "acme-large", context_length: 32000 }] }));
    const id = await addDetectable("acme-large", `${models.origin}/v1`);
    await expect(store().detectModelContextWindow(id)).resolves.toBe(32000);
    expect(models.requests.at(-1)?.authorization).toBe("Bearer sk-detect");
    expect(await storedContextWindow(id)).toBe(32000);
    expect(store().models[0].contextWindow).toBe(32000);
  });

  it.each([
    ["a known name the server refuses", "gpt-4o", "refused"],
    ["a known name whose server cannot be reached", "deepseek-chat", "closed"],
    ["an unknown name the server refuses", "acme-large", "refused"],
  ])("gives null and keeps the stored window for %s", async (_case, modelName, server) => {
    const closed = await startModelListServer();
    await closed.close();
    models.respondWith(json(401, {}, "Unauthorized"));
    const id = await addDetectable(modelName, server === "closed" ? closed.origin : models.origin);
    await expect(store().detectModelContextWindow(id)).resolves.toBeNull();
    await settle();
    expect((await modelRepository.getModel(id))?.contextWindow).toBe(1234);
    expect(store().models.find((model) => model.id === id)?.contextWindow).toBe(1234);
  });

  it("raises when the key cannot be decoded, sending nothing", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const requests = models.requests.length;
    const added = await store().addModel({
      name: "Bad", modelName: "gpt-4o", baseUrl: models.origin, apiKeyEncoded: "not base64!", enabled: true,
      connectionStatus: "untested", contextWindow: 1234, providerKind: "openai",
    });
    await expect(store().detectModelContextWindow(added?.id ?? "")).rejects.toThrow("解码失败");
    expect(models.requests.length).toBe(requests);
  });

  it("gives null for an unknown id, or a model without base URL or key", async () => {
    await expect(store().detectModelContextWindow("nope")).resolves.toBeNull();
    settingsStore.setState({
      models: [
        { id: "a", name: "A", modelName: "gpt-4o", baseUrl: "", apiKeyEncoded: "x", enabled: true,
          connectionStatus: "untested", contextWindow: 1, providerKind: "openai" },
        { id: "b", name: "B", modelName: "gpt-4o", baseUrl: models.origin, apiKeyEncoded: "", enabled: true,
          connectionStatus: "untested", contextWindow: 1, providerKind: "openai" },
      ],
    });
    await expect(store().detectModelContextWindow("a")).resolves.toBeNull();
    await expect(store().detectModelContextWindow("b")).resolves.toBeNull();
  });
});

// The in-memory mirror of table `settings` and the configured models. Every
// change goes to memory first; its write to the table is sent without waiting
// and a failed write is logged, memory keeping the new value.
import { create } from "zustand";
import { errorText } from "../bridge/errorText";
import type { ConnectionState, SyncConfig, SyncResult, SyncStrategy } from "../sync";
import {
  createBackup,
  exportToDirectory,
  importFromDirectory,
  listCompleteBackups,
  validateDatabase,
  type ImportMode,
  type ImportReport,
  type OnProgress,
} from "../backup";
import { announceDataReplaced, getDb } from "../data";
import { estimateInitialContextWindow } from "./contextWindow";
import { clampFontSize } from "./fontSize";
import { decodeKey, decodeLegacyKeyExactly, encodeKey, isProtectedKey } from "../data/keyCodec";
import { DEFAULT_CONTEXT_WINDOW, type ModelConfig, type ModelPatch, type NewModelConfig } from "./modelConfig";
import { MODEL_PATCH_FIELDS, modelRepository } from "./modelRepository";
import { probeModel } from "./probe";
import {
  DEFAULT_SETTINGS,
  SETTING_KEYS,
  readSetting,
  writeSetting,
  type BoardDensity,
  type Language,
  type SettingKey,
  type SettingValues,
  type Shortcut,
  type ThemeColor,
  type ThemeMode,
} from "./settingKeys";

export { DEFAULT_SETTINGS, DEFAULT_SHORTCUTS, DEFAULT_SUBJECTS } from "./settingKeys";
export type { BoardDensity, Language, SettingKey, SettingValues, Shortcut, ThemeColor, ThemeMode } from "./settingKeys";

export type SyncStatus = "idle" | "pushing" | "pulling" | "error";

export interface SettingsState extends SettingValues {
  models: ModelConfig[];
  loaded: boolean;
  loadError: string | null;
  syncStatus: SyncStatus;
  syncError: string | null;
  /** The step a running sync is at, for its status line; none when no sync runs. */
  syncProgress: string | null;

  loadFromDB: () => Promise<void>;

  addModel: (input: NewModelConfig) => Promise<ModelConfig | undefined>;
  updateModel: (id: string, patch: ModelPatch) => Promise<void>;
  deleteModel: (id: string) => Promise<void>;
  setActiveModel: (id: string) => void;
  getActiveModel: () => ModelConfig | undefined;
  detectModelContextWindow: (id: string) => Promise<number | null>;

  toggleDark: () => void;
  setFontSize: (size: number) => void;
  setLanguage: (language: Language) => void;
  setAutoStart: (on: boolean) => void;
  setMinimizeToTray: (on: boolean) => void;
  setNotifications: (on: boolean) => void;
  setAutoSave: (on: boolean) => void;
  setBoardDensity: (density: BoardDensity) => void;
  setWeakPointN: (n: number) => void;
  setWeakPointM: (m: number) => void;
  setWeakPointD: (days: number) => void;
  setShortcut: (index: number, keys: string) => void;
  setShortcuts: (shortcuts: readonly Shortcut[]) => void;
  setSubjects: (subjects: readonly string[]) => void;
  setSyncEnabled: (on: boolean) => void;
  setSyncRepoUrl: (url: string) => void;
  /** Protects the plain token and keeps only the protected form; rejects when it cannot be protected. */
  setSyncToken: (plain: string) => Promise<void>;
  /** Puts back a token in the protected form it was stored in, over a change still being protected. */
  restoreSyncToken: (encoded: string) => void;
  setSyncBranch: (branch: string) => void;
  setSyncAutoInterval: (minutes: number) => void;
  /** The chosen theme mode only; the theme store's action also switches the dark mode. */
  setThemeMode: (mode: ThemeMode) => void;
  setThemeColor: (color: ThemeColor) => void;

  testSyncConnection: () => Promise<ConnectionState>;
  syncPushAction: () => Promise<void>;
  syncPullAction: (strategy?: SyncStrategy) => Promise<void>;

  /** Makes a backup and records its time and the number of backups; rejects (after logging) when either fails. */
  createBackupAction: () => Promise<void>;
  /** Exports all data into the folder, telling each table as it starts; rejects (after logging) on the first failed write. */
  exportDataAction: (folder: string, onProgress?: OnProgress) => Promise<void>;
  /**
   * Imports the folder in the mode, checks the database and reloads the
   * stores; answers what was imported and what was left out. Rejects (after
   * logging) when the import fails.
   */
  importDataAction: (folder: string, mode: ImportMode, onProgress?: OnProgress) => Promise<ImportReport>;
}

// A load reads its rows over several bridge round trips; anything the user
// changes meanwhile must survive the load. Each change takes a ticket, and a
// load keeps the in-memory value of every key and model changed after it began.
let lastTicket = 0;
const keyTickets = new Map<SettingKey, number>();
const modelTickets = new Map<string, number>();

function markKey(key: SettingKey): void {
  keyTickets.set(key, ++lastTicket);
}

function markModel(id: string): void {
  modelTickets.set(id, ++lastTicket);
}

const keyChangedSince = (key: SettingKey, ticket: number) => (keyTickets.get(key) ?? 0) > ticket;
const modelChangedSince = (id: string, ticket: number) => (modelTickets.get(id) ?? 0) > ticket;

function persist<K extends SettingKey>(key: K, value: SettingValues[K]): void {
  modelRepository.setSetting(key, writeSetting(key, value)).catch((error: unknown) => {
    console.warn(`[settingsStore] Failed to save ${key}:`, errorText(error, { emptyAsName: true }));
  });
}

function mergeModels(inMemory: ModelConfig[], loaded: ModelConfig[], ticket: number): ModelConfig[] {
  const current = new Map(inMemory.map((model) => [model.id, model]));
  const loadedIds = new Set(loaded.map((model) => model.id));
  const merged: ModelConfig[] = [];
  for (const model of loaded) {
    if (!modelChangedSince(model.id, ticket)) merged.push(model);
    else if (current.has(model.id)) merged.push(current.get(model.id) as ModelConfig);
  }
  for (const model of inMemory) {
    if (modelChangedSince(model.id, ticket) && !loadedIds.has(model.id)) merged.push(model);
  }
  return merged;
}

async function protectLegacyValue(stored: string): Promise<string | null> {
  const plain = decodeLegacyKeyExactly(stored);
  if (plain === null) return null;
  try {
    return await encodeKey(plain);
  } catch (error) {
    console.warn("[settingsStore] Could not protect a stored secret:", errorText(error, { emptyAsName: true }));
    return null;
  }
}

// Rewrites secrets that older installations stored as plain Base64. A value
// that does not decode cleanly, or was changed after the load began, is left alone.
async function protectLegacySecrets(models: ModelConfig[], values: SettingValues, ticket: number): Promise<void> {
  for (const [index, model] of models.entries()) {
    if (!model.apiKeyEncoded || isProtectedKey(model.apiKeyEncoded)) continue;
    const protectedKey = await protectLegacyValue(model.apiKeyEncoded);
    if (protectedKey === null || modelChangedSince(model.id, ticket)) continue;
    try {
      await modelRepository.updateModel(model.id, { apiKeyEncoded: protectedKey });
      models[index] = { ...model, apiKeyEncoded: protectedKey };
    } catch (error) {
      console.warn("[settingsStore] Could not rewrite a stored model key:", errorText(error, { emptyAsName: true }));
    }
  }
  const token = values.syncTokenEncoded;
  if (!token || isProtectedKey(token)) return;
  const protectedToken = await protectLegacyValue(token);
  if (protectedToken === null || keyChangedSince("syncTokenEncoded", ticket)) return;
  try {
    await modelRepository.setSetting("syncTokenEncoded", protectedToken);
    values.syncTokenEncoded = protectedToken;
  } catch (error) {
    console.warn("[settingsStore] Could not rewrite the stored sync token:", errorText(error, { emptyAsName: true }));
  }
}

// All keys in one read of the table, whatever it holds.
async function readSettings(): Promise<SettingValues> {
  const stored = await modelRepository.getSettings();
  const values: Record<string, unknown> = {};
  for (const key of SETTING_KEYS) {
    const { value, unreadable } = readSetting(key, stored.get(key) ?? null);
    if (unreadable) console.warn(`[settingsStore] Stored ${key} is unreadable; using its default`);
    values[key] = value;
  }
  return values as unknown as SettingValues;
}

function isFilled(text: unknown): boolean {
  return typeof text === "string" && text.trim() !== "";
}

let syncTokenCall = 0;

function syncConfig(state: SettingValues): SyncConfig {
  return {
    repoUrl: state.syncRepoUrl,
    tokenEncoded: state.syncTokenEncoded,
    branch: state.syncBranch,
    deviceName: state.syncDeviceName || "default-device",
    autoIntervalMin: state.syncAutoInterval,
  };
}

// The sync engine and its git client load when a sync first runs, not with the page.
const syncEngine = () => import("../sync");

export const settingsStore = create<SettingsState>()((set, get) => {
  function setKey<K extends SettingKey>(key: K, value: SettingValues[K]): void {
    markKey(key);
    set({ [key]: value } as Pick<SettingValues, K>);
    persist(key, value);
  }

  // A run may bring rows of table `settings` in (a push merges the remote
  // first), so the store reads them again after every run that ended with a
  // result: one that failed may have merged some tables before it stopped.
  async function runSync(
    busy: "pushing" | "pulling",
    name: string,
    operation: (engine: Awaited<ReturnType<typeof syncEngine>>, onProgress: (step: string) => void) => Promise<SyncResult>,
  ): Promise<void> {
    set({ syncStatus: busy, syncError: null, syncProgress: null });
    try {
      const result = await operation(await syncEngine(), (step) => set({ syncProgress: step }));
      if (result.success) setKey("syncLastSyncAt", result.timestamp);
      await get().loadFromDB();
      // A sync writes the other computer's rows into the database.
      await announceDataReplaced();
      set(result.success ? { syncStatus: "idle", syncProgress: null } : { syncStatus: "error", syncError: result.message, syncProgress: null });
    } catch (error) {
      console.error(`[settingsStore] ${name} failed:`, errorText(error, { emptyAsName: true }));
      set({ syncStatus: "error", syncError: errorText(error, { emptyAsName: true }), syncProgress: null });
    }
  }

  return {
    ...DEFAULT_SETTINGS,
    models: [],
    loaded: false,
    loadError: null,
    syncStatus: "idle",
    syncError: null,
    syncProgress: null,

    loadFromDB: async () => {
      const ticket = lastTicket;
      set({ loadError: null });
      try {
        const models = await modelRepository.getAllModels();
        const values = await readSettings();
        await protectLegacySecrets(models, values, ticket);
        set((state) => {
          const unchanged = SETTING_KEYS.filter((key) => !keyChangedSince(key, ticket));
          return {
            ...(Object.fromEntries(unchanged.map((key) => [key, values[key]])) as Partial<SettingValues>),
            models: mergeModels(state.models, models, ticket),
            loaded: true,
            loadError: null,
          };
        });
      } catch (error) {
        console.warn("[settingsStore] Load failed:", errorText(error, { emptyAsName: true }));
        set({ loaded: true, loadError: errorText(error, { emptyAsName: true }) });
      }
    },

    addModel: async (input) => {
      if (!isFilled(input.name) || !isFilled(input.baseUrl) || !isFilled(input.apiKeyEncoded)) return undefined;
      const given = input.contextWindow;
      const contextWindow =
        given === undefined || given === null || given === 0 || given === DEFAULT_CONTEXT_WINDOW
          ? estimateInitialContextWindow(input.modelName)
          : given;
      const stored = await modelRepository.createModel({ ...input, contextWindow });
      markModel(stored.id);
      const becomesActive = get().getActiveModel() === undefined;
      set((state) => ({ models: [...state.models, stored] }));
      if (becomesActive) setKey("activeModelId", stored.id);
      return stored;
    },

    updateModel: async (id, patch) => {
      await modelRepository.updateModel(id, patch);
      const changes = Object.fromEntries(
        MODEL_PATCH_FIELDS.filter((field) => patch[field] !== undefined).map((field) => [field, patch[field]]),
      ) as ModelPatch;
      if (Object.keys(changes).length === 0) return;
      markModel(id);
      set((state) => ({ models: state.models.map((model) => (model.id === id ? { ...model, ...changes } : model)) }));
    },

    deleteModel: async (id) => {
      await modelRepository.deleteModel(id);
      markModel(id);
      const wasActive = get().activeModelId === id;
      set((state) => ({ models: state.models.filter((model) => model.id !== id) }));
      if (wasActive) setKey("activeModelId", null);
    },

    setActiveModel: (id) => setKey("activeModelId", id),

    getActiveModel: () => {
      const { models, activeModelId } = get();
      return models.find((model) => model.id === activeModelId);
    },

    detectModelContextWindow: async (id) => {
      const model = get().models.find((candidate) => candidate.id === id);
      if (!model || !model.baseUrl || !model.apiKeyEncoded) return null;
      const key = await decodeKey(model.apiKeyEncoded);
      const { ok, contextWindow } = await probeModel(model.baseUrl, key, model.modelName);
      // A server that refused or could not be reached told nothing about this model: the table's guess is no detection.
      if (!ok) return null;
      if (typeof contextWindow === "number" && contextWindow > 0) {
        get()
          .updateModel(id, { contextWindow })
          .catch((error: unknown) => {
            console.warn("[settingsStore] Failed to save the detected context window:", errorText(error, { emptyAsName: true }));
          });
      }
      return contextWindow;
    },

    toggleDark: () => setKey("darkMode", !get().darkMode),
    setFontSize: (size) => setKey("fontSize", clampFontSize(size)),
    setLanguage: (language) => setKey("language", language),
    setAutoStart: (on) => setKey("autoStart", on),
    setMinimizeToTray: (on) => setKey("minimizeToTray", on),
    setNotifications: (on) => setKey("notifications", on),
    setAutoSave: (on) => setKey("autoSave", on),
    setBoardDensity: (density) => setKey("boardDensity", density),
    setWeakPointN: (n) => setKey("weakPointN", n),
    setWeakPointM: (m) => setKey("weakPointM", m),
    setWeakPointD: (days) => setKey("weakPointD", days),
    setShortcut: (index, keys) =>
      setKey(
        "shortcuts",
        get().shortcuts.map((shortcut, position) => (position === index ? { ...shortcut, keys } : shortcut)),
      ),
    setShortcuts: (shortcuts) => setKey("shortcuts", shortcuts),
    setSubjects: (subjects) => setKey("subjects", subjects),
    setSyncEnabled: (on) => setKey("syncEnabled", on),
    setSyncRepoUrl: (url) => setKey("syncRepoUrl", url),
    setSyncToken: async (plain) => {
      const call = ++syncTokenCall;
      const encoded = await encodeKey(plain);
      // A later call may have finished first; the last one asked for wins.
      if (call === syncTokenCall) setKey("syncTokenEncoded", encoded);
    },
    restoreSyncToken: (encoded) => {
      syncTokenCall += 1;
      setKey("syncTokenEncoded", encoded);
    },
    setSyncBranch: (branch) => setKey("syncBranch", branch),
    setSyncAutoInterval: (minutes) => setKey("syncAutoInterval", minutes),
    setThemeMode: (mode) => setKey("themeMode", mode),
    setThemeColor: (color) => setKey("themeColor", color),

    testSyncConnection: async () => {
      try {
        return await (await syncEngine()).testGitConnection(syncConfig(get()));
      } catch (error) {
        console.error("[settingsStore] testSyncConnection failed:", errorText(error, { emptyAsName: true }));
        return "failed";
      }
    },

    syncPushAction: () => runSync("pushing", "syncPush", async (engine, onProgress) => engine.syncPush(syncConfig(get()), { onProgress })),

    syncPullAction: (strategy = "merge") =>
      runSync("pulling", "syncPull", async (engine, onProgress) => engine.syncPull(syncConfig(get()), strategy, { onProgress })),

    createBackupAction: async () => {
      let count: number;
      try {
        await createBackup();
        // A damaged file in the folder is no backup the student could go back to.
        count = (await listCompleteBackups()).length;
      } catch (error) {
        console.warn("[settingsStore] createBackup failed:", errorText(error, { emptyAsName: true }));
        throw error;
      }
      setKey("lastBackupAt", new Date().toISOString());
      setKey("backupCount", count);
    },

    exportDataAction: async (folder, onProgress) => {
      try {
        await exportToDirectory(await getDb(), folder, onProgress);
      } catch (error) {
        console.warn("[settingsStore] exportData failed:", errorText(error, { emptyAsName: true }));
        throw error;
      }
    },

    importDataAction: async (folder, mode, onProgress) => {
      let report: ImportReport;
      try {
        const db = await getDb();
        report = await importFromDirectory(db, folder, mode, onProgress);
        if (!(await validateDatabase(db))) {
          console.warn("[settingsStore] database integrity check failed after import");
        }
      } catch (error) {
        console.warn("[settingsStore] importData failed:", errorText(error, { emptyAsName: true }));
        throw error;
      }
      await get().loadFromDB();
      await announceDataReplaced();
      return report;
    },
  };
});

// What a folder or the sync repository never brings into this computer: the
// settings that steer its sync, record its backups and mirror its
// start-at-login entry, and the stored key of a model that the incoming row
// points at another server.
import type { FileValue } from "../data";

const COMPUTER_STATE_SETTINGS = new Set(["lastBackupAt", "backupCount", "autoStart"]);

/** The sync settings (address, token, branch, timer, last run), the backup status and start at login. */
export function isComputerSetting(key: string): boolean {
  return key.startsWith("sync") || COMPUTER_STATE_SETTINGS.has(key);
}

export interface StoredModelKey {
  base_url?: unknown;
  api_key_encoded?: unknown;
}

/**
 * The key an incoming model row is stored with: its own when it carries one;
 * otherwise the stored key of the same model, but only while the row points
 * at the same server (a row without an address keeps the stored one);
 * otherwise none, so that a key never reaches another server.
 */
export function incomingModelKey(key: FileValue | undefined, baseUrl: FileValue | undefined, stored: StoredModelKey | undefined): FileValue {
  if (typeof key === "string" && key !== "") return key;
  const sameServer = stored !== undefined && (baseUrl === undefined || baseUrl === stored.base_url);
  return sameServer && typeof stored.api_key_encoded === "string" ? stored.api_key_encoded : "";
}

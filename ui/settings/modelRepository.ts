// Table `models`, and the key/value access to table `settings`.
import {
  BaseRepository,
  buildPartialUpdate,
  enumOrDefault,
  flagIsSet,
  newId,
  numberOr,
  readRows,
  textOr,
  type Row,
  type RowReader,
  type UpdateField,
} from "../data";
import { CONNECTION_STATUSES, DEFAULT_CONTEXT_WINDOW, type ModelConfig, type ModelPatch } from "./modelConfig";

export interface ModelRow {
  id: string;
  name: string;
  model_name: string;
  base_url: string;
  api_key_encoded: string;
  enabled: number;
  connection_status: string;
  context_window: number;
  provider_kind: string;
}

// The updatable fields in statement order, with their columns.
const PATCH_COLUMNS = [
  ["name", "name"],
  ["modelName", "model_name"],
  ["baseUrl", "base_url"],
  ["apiKeyEncoded", "api_key_encoded"],
  ["enabled", "enabled"],
  ["connectionStatus", "connection_status"],
  ["contextWindow", "context_window"],
  ["providerKind", "provider_kind"],
] as const satisfies readonly UpdateField<ModelPatch>[];

export const MODEL_PATCH_FIELDS: readonly (keyof ModelPatch)[] = PATCH_COLUMNS.map(([field]) => field);

export class ModelRepository extends BaseRepository {
  constructor() {
    super("models");
  }

  toDomain(row: Row): ModelConfig {
    return {
      id: row.id as string,
      name: row.name as string,
      modelName: row.model_name as string,
      baseUrl: row.base_url as string,
      apiKeyEncoded: (row.api_key_encoded as string | null) ?? "",
      enabled: flagIsSet(row.enabled),
      connectionStatus: enumOrDefault(row.connection_status, CONNECTION_STATUSES, "untested"),
      // An imported or synced row may hold no number here.
      contextWindow: numberOr(row.context_window, DEFAULT_CONTEXT_WINDOW),
      providerKind: textOr(row.provider_kind, "openai"),
    };
  }

  toRow(record: ModelConfig): ModelRow {
    return {
      id: record.id,
      name: record.name,
      model_name: record.modelName,
      base_url: record.baseUrl,
      api_key_encoded: record.apiKeyEncoded,
      enabled: record.enabled ? 1 : 0,
      connection_status: record.connectionStatus,
      context_window: record.contextWindow,
      provider_kind: record.providerKind,
    };
  }

  // A row without the texts a model needs (an import or a sync may bring
  // one) is left out and logged; the other models read.
  private readonly rows: RowReader<ModelConfig> = {
    tag: "[modelRepository]",
    table: "models",
    passes: (row) => ["id", "name", "model_name", "base_url"].every((column) => typeof row[column] === "string"),
    read: (row) => this.toDomain(row),
  };

  async getAllModels(): Promise<ModelConfig[]> {
    return readRows(await this.query("SELECT * FROM models ORDER BY name"), this.rows);
  }

  async getModel(id: string): Promise<ModelConfig | null> {
    const rows = await this.query("SELECT * FROM models WHERE id = $1", [id]);
    return rows.length > 0 ? this.toDomain(rows[0]) : null;
  }

  async createModel(record: Omit<ModelConfig, "id">): Promise<ModelConfig> {
    const model: ModelConfig = { ...record, id: newId() };
    const row = this.toRow(model);
    await this.execute(
      "INSERT INTO models (id, name, model_name, base_url, api_key_encoded, enabled, connection_status, " +
        "context_window, provider_kind) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
      [
        row.id,
        row.name,
        row.model_name,
        row.base_url,
        row.api_key_encoded,
        row.enabled,
        row.connection_status,
        row.context_window,
        row.provider_kind,
      ],
    );
    return model;
  }

  // The models table has no updated_at column.
  async updateModel(id: string, patch: ModelPatch): Promise<void> {
    const update = buildPartialUpdate("models", PATCH_COLUMNS, id, patch, null);
    if (update) await this.execute(update.sql, update.values);
  }

  async deleteModel(id: string): Promise<void> {
    await this.execute("DELETE FROM models WHERE id = $1", [id]);
  }

  async getSetting(key: string): Promise<string | null> {
    const rows = await this.query("SELECT value FROM settings WHERE key = $1", [key]);
    const found = rows.find((row) => typeof row.value === "string");
    return found ? (found.value as string) : null;
  }

  /** Every stored setting whose value is text, by key: the whole table in one read. */
  async getSettings(): Promise<Map<string, string>> {
    const rows = await this.query("SELECT key, value FROM settings");
    const values = new Map<string, string>();
    for (const { key, value } of rows) if (typeof key === "string" && typeof value === "string") values.set(key, value);
    return values;
  }

  async setSetting(key: string, value: string): Promise<void> {
    await this.execute("INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)", [key, value]);
  }
}

export const modelRepository = new ModelRepository();

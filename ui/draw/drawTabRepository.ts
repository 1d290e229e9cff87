// The drawing tabs in table draw_tabs.
import { BaseRepository } from "../data/baseRepository";
import {
  enumOrDefault,
  epochOrZero,
  flagIsSet,
  jsonList,
  jsonObject,
  parsedJson,
  textOr,
  textOrEmpty,
  toSqlValue,
} from "../data/conventions";
import type { Row, SqlValue } from "../data/database";
import type { OmniDiagram } from "./engine/types";
import { DRAW_ENGINES, normaliseScript, type DrawTab } from "./types";

export type DrawTabPatch = Partial<Omit<DrawTab, "id" | "createdAt">>;

// The columns an update may set, in the order it sets them.
const UPDATE_COLUMNS = [
  ["title", "title"],
  ["engine", "engine"],
  ["appType", "app_type"],
  ["sessionId", "session_id"],
  ["commands", "commands"],
  ["styleOps", "style_ops"],
  ["script", "script"],
  ["omniDiagram", "omni_diagram"],
  ["closed", "closed"],
] as const satisfies readonly (readonly [keyof DrawTabPatch, string])[];

const placeholders = (count: number) => Array.from({ length: count }, (_, i) => `$${i + 1}`).join(", ");

export class DrawTabRepository extends BaseRepository {
  constructor() {
    super("draw_tabs");
  }

  toDomain(row: Row): DrawTab {
    const tab: DrawTab = {
      id: textOrEmpty(row.id),
      title: textOrEmpty(row.title),
      engine: enumOrDefault(row.engine, DRAW_ENGINES, "geogebra"),
      appType: textOr(row.app_type, "graphing"),
      sessionId: textOrEmpty(row.session_id),
      commands: jsonList<string>(row.commands) ?? [],
      styleOps: jsonList(row.style_ops) ?? [],
      script: normaliseScript(parsedJson(row.script)),
      closed: flagIsSet(row.closed),
      createdAt: epochOrZero(row.created_at),
    };
    const omni = jsonObject<OmniDiagram>(row.omni_diagram);
    if (omni) tab.omniDiagram = omni;
    return tab;
  }

  async getAllTabs(): Promise<DrawTab[]> {
    const rows = await this.query("SELECT * FROM draw_tabs ORDER BY created_at ASC");
    return this.records(rows, "[drawTabRepository]", (row) => this.toDomain(row));
  }

  async getVisibleTabs(): Promise<DrawTab[]> {
    const rows = await this.query("SELECT * FROM draw_tabs WHERE closed = 0 ORDER BY created_at ASC");
    return this.records(rows, "[drawTabRepository]", (row) => this.toDomain(row));
  }

  async getTab(id: string): Promise<DrawTab | null> {
    const rows = await this.query("SELECT * FROM draw_tabs WHERE id = $1", [id]);
    return rows.length > 0 ? this.toDomain(rows[0]) : null;
  }

  async createTab(tab: DrawTab): Promise<void> {
    await this.execute(
      "INSERT INTO draw_tabs (id, title, engine, app_type, session_id, commands, style_ops, script, omni_diagram, closed, created_at) " +
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
      [
        tab.id,
        tab.title,
        tab.engine,
        tab.appType,
        tab.sessionId,
        toSqlValue(tab.commands),
        toSqlValue(tab.styleOps),
        toSqlValue(tab.script),
        toSqlValue(tab.omniDiagram),
        tab.closed ? 1 : 0,
        tab.createdAt,
      ],
    );
  }

  /** One UPDATE of the fields the patch holds; nothing is sent when it holds none. */
  async updateTab(id: string, patch: DrawTabPatch): Promise<void> {
    const assignments: string[] = [];
    const values: SqlValue[] = [];
    for (const [field, column] of UPDATE_COLUMNS) {
      if (!Object.hasOwn(patch, field) || (patch[field] === undefined && field !== "omniDiagram")) continue;
      values.push(toSqlValue(patch[field]));
      assignments.push(`${column} = $${values.length}`);
    }
    if (assignments.length === 0) return;
    values.push(id);
    await this.execute(`UPDATE draw_tabs SET ${assignments.join(", ")} WHERE id = $${values.length}`, values);
  }

  async closeTab(id: string): Promise<void> {
    await this.execute("UPDATE draw_tabs SET closed = 1 WHERE id = $1", [id]);
  }

  async reopenTab(id: string): Promise<void> {
    await this.execute("UPDATE draw_tabs SET closed = 0 WHERE id = $1", [id]);
  }

  async closeTabs(ids: readonly string[]): Promise<void> {
    if (ids.length === 0) return;
    await this.execute(`UPDATE draw_tabs SET closed = 1 WHERE id IN (${placeholders(ids.length)})`, ids);
  }

  async reopenTabs(ids: readonly string[]): Promise<void> {
    if (ids.length === 0) return;
    await this.execute(`UPDATE draw_tabs SET closed = 0 WHERE id IN (${placeholders(ids.length)})`, ids);
  }

  async count(): Promise<number> {
    const rows = await this.query<{ cnt: number }>("SELECT COUNT(*) as cnt FROM draw_tabs");
    return rows.length > 0 ? Number(rows[0].cnt) || 0 : 0;
  }
}

export const drawTabRepository = new DrawTabRepository();

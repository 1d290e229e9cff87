import { BaseRepository } from "../data/baseRepository";
import { buildPartialUpdate, finiteEpochOrZero, newId, textOrEmpty, type UpdateField } from "../data/conventions";
import type { Row } from "../data/database";
import type { Session } from "./types";

export interface SessionPatch {
  title?: string;
  model?: string;
}

const PATCH_COLUMNS: readonly UpdateField<SessionPatch>[] = [
  ["title", "title"],
  ["model", "model"],
];

export class SessionRepository extends BaseRepository {
  constructor() {
    super("sessions");
  }

  toDomain(row: Row): Session {
    return {
      id: textOrEmpty(row.id),
      title: textOrEmpty(row.title),
      model: textOrEmpty(row.model),
      createdAt: finiteEpochOrZero(row.created_at),
      updatedAt: finiteEpochOrZero(row.updated_at),
    };
  }

  async findAll(): Promise<Session[]> {
    const rows = await this.query("SELECT * FROM sessions ORDER BY updated_at DESC");
    return this.records(rows, "[sessionRepository]", (row) => this.toDomain(row));
  }

  async findById(id: string): Promise<Session | undefined> {
    const rows = await this.query("SELECT * FROM sessions WHERE id = $1", [id]);
    return rows.length > 0 ? this.toDomain(rows[0]) : undefined;
  }

  async create(input: { title: string; model: string }): Promise<Session> {
    const now = Date.now();
    const session: Session = { id: newId(), title: input.title, model: input.model, createdAt: now, updatedAt: now };
    await this.execute(
      "INSERT INTO sessions (id, title, model, created_at, updated_at) VALUES ($1, $2, $3, $4, $5)",
      [session.id, session.title, session.model, session.createdAt, session.updatedAt],
    );
    return session;
  }

  // One UPDATE that sets the fields present, then updated_at (epoch
  // milliseconds here), the id last. An empty patch sends nothing.
  async update(id: string, patch: SessionPatch): Promise<void> {
    const update = buildPartialUpdate("sessions", PATCH_COLUMNS, id, patch, Date.now());
    if (update) await this.execute(update.sql, update.values);
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM sessions WHERE id = $1", [id]);
  }
}

export const sessionRepository = new SessionRepository();

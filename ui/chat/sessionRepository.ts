import { BaseRepository } from "../data/baseRepository";
import { newId } from "../data/conventions";
import type { Row, SqlValue } from "../data/database";
import type { Session } from "./types";

export interface SessionPatch {
  title?: string;
  model?: string;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function epoch(value: unknown): number {
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

export class SessionRepository extends BaseRepository {
  constructor() {
    super("sessions");
  }

  toDomain(row: Row): Session {
    return {
      id: text(row.id),
      title: text(row.title),
      model: text(row.model),
      createdAt: epoch(row.created_at),
      updatedAt: epoch(row.updated_at),
    };
  }

  toRow(session: Session): Row {
    return {
      id: session.id,
      title: session.title,
      model: session.model,
      created_at: session.createdAt,
      updated_at: session.updatedAt,
    };
  }

  async findAll(): Promise<Session[]> {
    const rows = await this.query("SELECT * FROM sessions ORDER BY updated_at DESC");
    return rows.map((row) => this.toDomain(row));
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

  // One UPDATE that sets the fields present, then updated_at, the id last.
  // An empty patch sends nothing.
  async update(id: string, patch: SessionPatch): Promise<void> {
    const assignments: string[] = [];
    const values: SqlValue[] = [];
    for (const field of ["title", "model"] as const) {
      const value = patch[field];
      if (value === undefined) continue;
      values.push(value);
      assignments.push(`${field} = $${values.length}`);
    }
    if (assignments.length === 0) return;
    values.push(Date.now());
    assignments.push(`updated_at = $${values.length}`);
    values.push(id);
    await this.execute(`UPDATE sessions SET ${assignments.join(", ")} WHERE id = $${values.length}`, values);
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM sessions WHERE id = $1", [id]);
  }
}

export const sessionRepository = new SessionRepository();

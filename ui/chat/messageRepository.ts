import { BaseRepository } from "../data/baseRepository";
import { enumOrDefault, epochOrZero, jsonList, newId, textOrEmpty } from "../data/conventions";
import type { Row, SqlValue } from "../data/database";
import { MESSAGE_ROLES, type Feedback, type Message, type ToolCall } from "./types";

export type MessageInput = Omit<Message, "id" | "timestamp" | "feedback" | "isStreaming" | "cancelled"> & {
  id?: string;
  timestamp?: number;
  feedback?: Feedback;
};

export interface MessagePatch {
  content?: string;
  feedback?: Feedback | null;
}

function listText(list: readonly unknown[] | undefined): string | null {
  return list ? JSON.stringify(list) : null;
}

// A JSON list column. A value that does not parse, or is not a list, spoils
// only this field of this row: the message still reads, without the list.
function parseList<T>(row: Row, column: string): T[] | undefined {
  const value = row[column];
  if (typeof value !== "string" || value === "") return undefined;
  const list = jsonList<T>(value);
  if (!list) console.warn(`[MessageRepository] Unreadable ${column} in message ${textOrEmpty(row.id)}, ignored`);
  return list;
}

export class MessageRepository extends BaseRepository {
  constructor() {
    super("messages");
  }

  toDomain(row: Row): Message {
    const message: Message = {
      id: textOrEmpty(row.id),
      sessionId: textOrEmpty(row.session_id),
      role: enumOrDefault(row.role, MESSAGE_ROLES, "user"),
      content: textOrEmpty(row.content),
      timestamp: epochOrZero(row.timestamp),
    };
    if (typeof row.model === "string") message.model = row.model;
    if (row.feedback === "up" || row.feedback === "down") message.feedback = row.feedback;
    const toolCalls = parseList<ToolCall>(row, "tool_calls");
    if (toolCalls) message.toolCalls = toolCalls;
    const drawTabIds = parseList<string>(row, "draw_tab_ids");
    if (drawTabIds) message.drawTabIds = drawTabIds;
    return message;
  }

  async findBySession(sessionId: string): Promise<Message[]> {
    const rows = await this.query("SELECT * FROM messages WHERE session_id = $1 ORDER BY timestamp ASC", [sessionId]);
    return this.records(rows, "[MessageRepository]", (row) => this.toDomain(row));
  }

  async findById(id: string): Promise<Message | undefined> {
    const rows = await this.query("SELECT * FROM messages WHERE id = $1", [id]);
    return rows.length > 0 ? this.toDomain(rows[0]) : undefined;
  }

  private complete(input: MessageInput): Message {
    const message: Message = {
      id: input.id ?? newId(),
      sessionId: input.sessionId,
      role: input.role,
      content: input.content,
      timestamp: input.timestamp ?? Date.now(),
    };
    if (input.model) message.model = input.model;
    if (input.feedback) message.feedback = input.feedback;
    if (input.toolCalls) message.toolCalls = input.toolCalls;
    if (input.drawTabIds) message.drawTabIds = input.drawTabIds;
    return message;
  }

  private values(message: Message): SqlValue[] {
    return [
      message.id,
      message.sessionId,
      message.role,
      message.content,
      message.model ?? null,
      message.timestamp,
      listText(message.toolCalls),
      listText(message.drawTabIds),
    ];
  }

  async create(input: MessageInput): Promise<Message> {
    const message = this.complete(input);
    delete message.feedback;
    await this.execute(
      "INSERT INTO messages (id, session_id, role, content, model, timestamp, tool_calls, draw_tab_ids) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
      this.values(message),
    );
    return message;
  }

  // Stores the message under its id in one statement: a new row, or the
  // existing row's content, lists and rating brought up to date. A rating
  // given before the row existed is written with it.
  async upsert(input: MessageInput): Promise<Message> {
    const message = this.complete(input);
    await this.execute(
      "INSERT INTO messages (id, session_id, role, content, model, timestamp, tool_calls, draw_tab_ids, feedback) " +
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT(id) DO UPDATE SET content = excluded.content, " +
        "tool_calls = excluded.tool_calls, draw_tab_ids = excluded.draw_tab_ids, feedback = excluded.feedback",
      [...this.values(message), message.feedback ?? null],
    );
    return message;
  }

  async update(id: string, patch: MessagePatch): Promise<void> {
    if (patch.content !== undefined) await this.updateContent(id, patch.content);
    if (patch.feedback !== undefined) await this.updateFeedback(id, patch.feedback);
  }

  async updateContent(id: string, content: string): Promise<void> {
    await this.execute("UPDATE messages SET content = $1 WHERE id = $2", [content, id]);
  }

  // Answers whether a stored row was changed.
  async updateFeedback(id: string, feedback: Feedback | null): Promise<boolean> {
    const db = await this.db();
    const { rowsAffected } = await db.execute("UPDATE messages SET feedback = $1 WHERE id = $2", [feedback, id]);
    return rowsAffected > 0;
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM messages WHERE id = $1", [id]);
  }

  async removeBySession(sessionId: string): Promise<void> {
    await this.execute("DELETE FROM messages WHERE session_id = $1", [sessionId]);
  }
}

export const messageRepository = new MessageRepository();

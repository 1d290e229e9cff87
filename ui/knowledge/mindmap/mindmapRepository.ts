import { BaseRepository } from "../../data/baseRepository";
import { jsonObject, newId, nowIso, readRows, textOrEmpty, type RowReader } from "../../data/conventions";
import type { Row } from "../../data/database";
import type { Mindmap, MindmapNode } from "./types";

export class MindmapRepository extends BaseRepository {
  constructor() {
    super("mindmaps");
  }

  /** A root that is not a JSON object cannot be drawn: the row throws, and readers leave it out. */
  toDomain(row: Row): Mindmap {
    const root = jsonObject<MindmapNode>(row.root);
    if (!root) throw new Error("the root is not a JSON object");
    return {
      id: textOrEmpty(row.id),
      title: textOrEmpty(row.title),
      root,
      createdAt: textOrEmpty(row.created_at),
      updatedAt: textOrEmpty(row.updated_at),
    };
  }

  // One map whose root cannot be read is left out (and logged); the others read.
  private readonly rows: RowReader<Mindmap> = { tag: "[mindmapRepository]", table: "mindmaps", read: (row) => this.toDomain(row) };

  async findAll(): Promise<Mindmap[]> {
    return readRows(await this.query("SELECT * FROM mindmaps ORDER BY updated_at DESC"), this.rows);
  }

  async findById(id: string): Promise<Mindmap | null> {
    const [map] = readRows(await this.query("SELECT * FROM mindmaps WHERE id = $1", [id]), this.rows);
    return map ?? null;
  }

  async create(title: string): Promise<Mindmap> {
    const now = nowIso();
    const map: Mindmap = { id: newId(), title, root: { id: "root", label: title, children: [] }, createdAt: now, updatedAt: now };
    await this.execute(
      "INSERT INTO mindmaps (id, title, root, created_at, updated_at) VALUES ($1, $2, $3, $4, $5)",
      [map.id, map.title, JSON.stringify(map.root), map.createdAt, map.updatedAt],
    );
    return map;
  }

  async updateTitle(id: string, title: string, now = nowIso()): Promise<void> {
    await this.execute("UPDATE mindmaps SET title = $1, updated_at = $2 WHERE id = $3", [title, now, id]);
  }

  async updateRoot(id: string, root: MindmapNode, now = nowIso()): Promise<void> {
    await this.execute("UPDATE mindmaps SET root = $1, updated_at = $2 WHERE id = $3", [JSON.stringify(root), now, id]);
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM mindmaps WHERE id = $1", [id]);
  }

  async insertFull(map: Mindmap): Promise<void> {
    await this.execute(
      "INSERT OR IGNORE INTO mindmaps (id, title, root, created_at, updated_at) VALUES ($1, $2, $3, $4, $5)",
      [map.id, map.title, JSON.stringify(map.root), map.createdAt, map.updatedAt],
    );
  }
}

export const mindmapRepository = new MindmapRepository();

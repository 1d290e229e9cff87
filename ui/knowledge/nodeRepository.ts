import { BaseRepository } from "../data/baseRepository";
import { buildPartialUpdate, newId, numberOr, textOrEmpty, type UpdateField } from "../data/conventions";
import type { Row } from "../data/database";
import { normalizeCategory, type KnowledgeNode, type KnowledgeNodePatch, type NewKnowledgeNode, type NodePositions } from "./types";

// The columns an update may set, in the order it sets them.
export const NODE_UPDATE_FIELDS: readonly UpdateField<KnowledgeNode>[] = [
  ["label", "label"],
  ["subject", "subject"],
  ["category", "category"],
  ["mastery", "mastery"],
  ["description", "description"],
  ["x", "x"],
  ["y", "y"],
];

export class KnowledgeNodeRepository extends BaseRepository {
  constructor() {
    super("knowledge_nodes");
  }

  toDomain(row: Row): KnowledgeNode {
    const node: KnowledgeNode = {
      id: textOrEmpty(row.id),
      label: textOrEmpty(row.label),
      subject: textOrEmpty(row.subject),
      category: normalizeCategory(row.category),
      mastery: numberOr(row.mastery, 0),
      description: textOrEmpty(row.description),
    };
    if (typeof row.x === "number") node.x = row.x;
    if (typeof row.y === "number") node.y = row.y;
    return node;
  }

  async findAll(): Promise<KnowledgeNode[]> {
    const rows = await this.query("SELECT * FROM knowledge_nodes ORDER BY subject, label");
    return this.records(rows, "[knowledgeNodeRepository]", (row) => this.toDomain(row));
  }

  async findById(id: string): Promise<KnowledgeNode | null> {
    const rows = await this.query("SELECT * FROM knowledge_nodes WHERE id = $1", [id]);
    return rows.length > 0 ? this.toDomain(rows[0]) : null;
  }

  async create(input: NewKnowledgeNode): Promise<KnowledgeNode> {
    const id = input.id ?? newId();
    await this.execute(
      "INSERT INTO knowledge_nodes (id, label, subject, category, mastery, description, x, y) " +
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
      [
        id,
        input.label,
        input.subject ?? "",
        normalizeCategory(input.category),
        input.mastery ?? 0,
        input.description ?? "",
        input.x ?? null,
        input.y ?? null,
      ],
    );
    const node = await this.findById(id);
    if (!node) throw new Error(`knowledge node ${id} was not found after it was stored`);
    return node;
  }

  async update(id: string, patch: KnowledgeNodePatch): Promise<void> {
    const statement = buildPartialUpdate("knowledge_nodes", NODE_UPDATE_FIELDS, id, patch, null);
    if (statement) await this.execute(statement.sql, statement.values);
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM knowledge_nodes WHERE id = $1", [id]);
  }

  async setPositions(positions: NodePositions): Promise<void> {
    for (const [id, { x, y }] of Object.entries(positions)) {
      await this.execute("UPDATE knowledge_nodes SET x = $1, y = $2 WHERE id = $3", [x, y, id]);
    }
  }
}

export const knowledgeNodeRepository = new KnowledgeNodeRepository();

import { BaseRepository } from "../data/baseRepository";
import { newId, textOrEmpty } from "../data/conventions";
import type { Row } from "../data/database";
import { normalizeRelation, type KnowledgeEdge, type NewKnowledgeEdge } from "./types";

export class KnowledgeEdgeRepository extends BaseRepository {
  constructor() {
    super("knowledge_edges");
  }

  toDomain(row: Row): KnowledgeEdge {
    return {
      id: textOrEmpty(row.id),
      source: textOrEmpty(row.source),
      target: textOrEmpty(row.target),
      label: textOrEmpty(row.label),
      relation: normalizeRelation(row.relation),
    };
  }

  async findAll(): Promise<KnowledgeEdge[]> {
    const rows = await this.query("SELECT * FROM knowledge_edges ORDER BY id");
    return this.records(rows, "[knowledgeEdgeRepository]", (row) => this.toDomain(row));
  }

  async create(input: NewKnowledgeEdge): Promise<KnowledgeEdge> {
    const edge: KnowledgeEdge = {
      id: input.id ?? newId(),
      source: input.source,
      target: input.target,
      label: input.label ?? "",
      relation: normalizeRelation(input.relation),
    };
    await this.execute(
      "INSERT INTO knowledge_edges (id, source, target, label, relation) VALUES ($1, $2, $3, $4, $5)",
      [edge.id, edge.source, edge.target, edge.label, edge.relation],
    );
    return edge;
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM knowledge_edges WHERE id = $1", [id]);
  }

  async removeByNode(nodeId: string): Promise<void> {
    await this.execute("DELETE FROM knowledge_edges WHERE source = $1 OR target = $1", [nodeId]);
  }
}

export const knowledgeEdgeRepository = new KnowledgeEdgeRepository();

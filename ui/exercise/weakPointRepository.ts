import { BaseRepository } from "../data/baseRepository";
import { countOrZero, enumOrDefault, textOrEmpty } from "../data/conventions";
import type { Row } from "../data/database";
import type { SqlValue } from "../data/database";
import { WEAK_STATUSES, weakBelowStreak, type WeakPoint, type WeakStatus, type WeakThresholds } from "./weakPoint";

// The status rule of computeWeakStatus written over the counts a statement
// leaves, `w` and `s` being SQL expressions of the new counts; the thresholds
// are bound as the parameters from number `first` on (see thresholdValues).
function statusSql(w: string, s: string, first: number): string {
  const [wrong, below, mastered] = [first, first + 1, first + 2].map((n) => `$${n}`);
  return (
    `CASE WHEN ${w} = 0 THEN 'observed' ` +
    `WHEN ${w} >= ${wrong} AND ${s} < ${below} THEN 'weak' ` +
    `WHEN ${s} >= ${mastered} THEN 'mastered' ELSE 'observed' END`
  );
}

function thresholdValues(thresholds: WeakThresholds): SqlValue[] {
  return [thresholds.weakAtWrongCount, weakBelowStreak(thresholds), thresholds.masteredAtStreak];
}

const STORED_WRONG = "COALESCE(weak_points.wrong_count, 0)";
const STORED_STREAK = "COALESCE(weak_points.correct_streak, 0)";

export class WeakPointRepository extends BaseRepository {
  constructor() {
    super("weak_points");
  }

  toDomain(row: Row): WeakPoint {
    return {
      id: textOrEmpty(row.id),
      knowledgeNodeId: textOrEmpty(row.knowledge_node_id),
      subTaskId: textOrEmpty(row.sub_task_id),
      status: enumOrDefault<WeakStatus>(row.status, WEAK_STATUSES, "observed"),
      wrongCount: countOrZero(row.wrong_count),
      correctStreak: countOrZero(row.correct_streak),
      lastPracticed: textOrEmpty(row.last_practiced),
      createdAt: textOrEmpty(row.created_at),
    };
  }

  async getAll(): Promise<WeakPoint[]> {
    const rows = await this.query("SELECT * FROM weak_points ORDER BY created_at ASC");
    return this.records(rows, "[weakPointRepository]", (row) => this.toDomain(row));
  }

  /** Inserts the entry, or sets the stored entry of its key to its values (the stored id and created_at stay). */
  async upsert(weakPoint: WeakPoint): Promise<void> {
    await this.execute(
      "INSERT INTO weak_points (id, knowledge_node_id, sub_task_id, status, wrong_count, correct_streak, last_practiced, created_at) " +
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT(knowledge_node_id) DO UPDATE SET " +
        "sub_task_id = excluded.sub_task_id, status = excluded.status, wrong_count = excluded.wrong_count, " +
        "correct_streak = excluded.correct_streak, last_practiced = excluded.last_practiced",
      [
        weakPoint.id,
        weakPoint.knowledgeNodeId,
        weakPoint.subTaskId,
        weakPoint.status,
        weakPoint.wrongCount,
        weakPoint.correctStreak,
        weakPoint.lastPracticed,
        weakPoint.createdAt,
      ],
    );
  }

  async updateStatus(key: string, status: WeakStatus, wrongCount: number, correctStreak: number, lastPracticed: string): Promise<void> {
    await this.execute(
      "UPDATE weak_points SET status = $1, wrong_count = $2, correct_streak = $3, last_practiced = $4 WHERE knowledge_node_id = $5",
      [status, wrongCount, correctStreak, lastPracticed, key],
    );
  }

  /**
   * One wrong answer for `entry`'s key: a new row as given, or the stored
   * row's counts moved on in SQL, so that the stored counts are the truth
   * even when memory does not hold them (after a failed load). The stored
   * id, sub_task_id and created_at stay.
   */
  async addWrong(entry: WeakPoint, thresholds: WeakThresholds): Promise<void> {
    await this.execute(
      "INSERT INTO weak_points (id, knowledge_node_id, sub_task_id, status, wrong_count, correct_streak, last_practiced, created_at) " +
        "VALUES ($1, $2, $3, $4, 1, 0, $5, $6) ON CONFLICT(knowledge_node_id) DO UPDATE SET " +
        `wrong_count = ${STORED_WRONG} + 1, correct_streak = 0, ` +
        `status = ${statusSql(`${STORED_WRONG} + 1`, "0", 7)}, last_practiced = excluded.last_practiced`,
      [
        entry.id,
        entry.knowledgeNodeId,
        entry.subTaskId,
        entry.status,
        entry.lastPracticed,
        entry.createdAt,
        ...thresholdValues(thresholds),
      ],
    );
  }

  /** One right answer for a stored key, counted in SQL; a key without a row changes nothing. */
  async addCorrect(key: string, lastPracticed: string, thresholds: WeakThresholds): Promise<void> {
    await this.execute(
      `UPDATE weak_points SET correct_streak = ${STORED_STREAK} + 1, ` +
        `status = ${statusSql(STORED_WRONG, `${STORED_STREAK} + 1`, 3)}, last_practiced = $1 WHERE knowledge_node_id = $2`,
      [lastPracticed, key, ...thresholdValues(thresholds)],
    );
  }

  /** The label and subject of each weak point's key that names a knowledge node. */
  async knowledgeLabels(): Promise<{ key: string; label: string; subject: string }[]> {
    const rows = await this.query(
      "SELECT w.knowledge_node_id AS key, n.label AS label, n.subject AS subject FROM weak_points w " +
        "JOIN knowledge_nodes n ON n.id = w.knowledge_node_id WHERE typeof(n.id) = 'text'",
    );
    return rows.map((row) => ({ key: textOrEmpty(row.key), label: textOrEmpty(row.label), subject: textOrEmpty(row.subject) }));
  }

  async count(): Promise<number> {
    const rows = await this.query<{ cnt: number }>("SELECT COUNT(*) as cnt FROM weak_points");
    return rows.length > 0 ? countOrZero(rows[0].cnt) : 0;
  }
}

export const weakPointRepository = new WeakPointRepository();

import { BaseRepository } from "../data/baseRepository";
import { countOrZero, enumOrDefault, newId, nowIso, textOr, textOrEmpty } from "../data/conventions";
import type { Row } from "../data/database";
import type { ExerciseRecord, ExerciseRecordSummary, NewExerciseRecord, PointSubject, SubjectAnswers } from "./exerciseRecord";
import { DIFFICULTIES, type Question } from "./types";

// A row whose questions text does not parse keeps its other fields and reads
// with no questions, so that one bad row does not hide every record.
function questionsOf(row: Row): Question[] {
  try {
    const parsed: unknown = JSON.parse(textOrEmpty(row.questions));
    if (Array.isArray(parsed)) return parsed as Question[];
    throw new Error("not a list");
  } catch (error) {
    console.warn(`[exerciseRecordRepository] questions of record ${textOrEmpty(row.id)} are unreadable:`, error);
    return [];
  }
}

// The cells as the records read them (toDomain): text or empty text, a
// finite number or 0, a time only when it is text.
const TEXT_OR_EMPTY = (column: string) => `CASE WHEN typeof(${column}) = 'text' THEN ${column} ELSE '' END`;
const COUNT_OR_ZERO = (column: string) =>
  `CASE WHEN typeof(${column}) IN ('integer', 'real') AND abs(${column}) <= 1.7976931348623157e308 THEN ${column} ELSE 0 END`;
const INSTANT = (column: string) => `CASE WHEN typeof(${column}) = 'text' THEN julianday(${column}) END`;
// Only rows with a text id are records (see BaseRepository.records).
const READABLE = "typeof(id) = 'text'";
const MS_PER_DAY = 86_400_000;

export class ExerciseRecordRepository extends BaseRepository {
  constructor() {
    super("exercise_records");
  }

  toDomain(row: Row): ExerciseRecord {
    return {
      id: textOrEmpty(row.id),
      title: textOrEmpty(row.title),
      subject: textOrEmpty(row.subject),
      topic: textOrEmpty(row.topic),
      difficulty: enumOrDefault(row.difficulty, DIFFICULTIES, "medium"),
      questionType: textOrEmpty(row.question_type),
      questions: questionsOf(row),
      score: countOrZero(row.score),
      correctCount: countOrZero(row.correct_count),
      totalCount: countOrZero(row.total_count),
      createdAt: textOrEmpty(row.created_at),
      completedAt: textOr(row.completed_at, null),
    };
  }

  async findAll(): Promise<ExerciseRecord[]> {
    const rows = await this.query("SELECT * FROM exercise_records ORDER BY created_at DESC");
    return this.records(rows, "[exerciseRecordRepository]", (row) => this.toDomain(row));
  }

  /** The newest `limit` records without their questions, for a list of them. */
  async findRecent(limit: number): Promise<ExerciseRecordSummary[]> {
    const rows = await this.query(
      "SELECT id, title, score, correct_count, total_count, created_at, completed_at FROM exercise_records " +
        "ORDER BY created_at DESC LIMIT $1",
      [limit],
    );
    return this.records(rows, "[exerciseRecordRepository]", (row) => ({
      id: textOrEmpty(row.id),
      title: textOrEmpty(row.title),
      score: countOrZero(row.score),
      correctCount: countOrZero(row.correct_count),
      totalCount: countOrZero(row.total_count),
      createdAt: textOrEmpty(row.created_at),
      completedAt: textOr(row.completed_at, null),
    }));
  }

  async count(): Promise<number> {
    const rows = await this.query<{ cnt: unknown }>(`SELECT COUNT(*) AS cnt FROM exercise_records WHERE ${READABLE}`);
    return rows.length > 0 ? countOrZero(rows[0].cnt) : 0;
  }

  /**
   * Right answers (at most the questions) and questions of the sets finished
   * at or after `since` with at least one question, per stored subject, the
   * subject of the newest such set first.
   */
  async answersBySubject(since: Date): Promise<SubjectAnswers[]> {
    const rows = await this.query(
      `SELECT ${TEXT_OR_EMPTY("subject")} AS subject, ` +
        `SUM(MIN(${COUNT_OR_ZERO("correct_count")}, ${COUNT_OR_ZERO("total_count")})) AS correct, ` +
        `SUM(${COUNT_OR_ZERO("total_count")}) AS total, MAX(${TEXT_OR_EMPTY("created_at")}) AS newest ` +
        `FROM exercise_records WHERE ${READABLE} AND ${COUNT_OR_ZERO("total_count")} > 0 ` +
        `AND ${INSTANT("completed_at")} >= julianday($1) GROUP BY 1 ORDER BY newest DESC`,
      [since.toISOString()],
    );
    return rows.map((row) => ({ subject: textOrEmpty(row.subject), correct: countOrZero(row.correct), total: countOrZero(row.total) }));
  }

  /**
   * The clock's time (finish less start, when positive) of the sets finished
   * in each span between two neighbouring `bounds` (each span from one bound
   * up to, not including, the next), in milliseconds: one figure per span.
   */
  async timeSpentBetween(bounds: readonly Date[]): Promise<number[]> {
    const spans = bounds.slice(0, -1).map((_, i) => `WHEN finish >= julianday($${i + 1}) AND finish < julianday($${i + 2}) THEN ${i}`);
    if (spans.length === 0) return [];
    // Stored times carry whole milliseconds: a set's time is rounded to them
    // before it is summed, so that no day fraction's rounding reaches a sum.
    const rows = await this.query(
      `SELECT span, SUM(spent) AS ms FROM (SELECT CASE ${spans.join(" ")} END AS span, ` +
        `CAST(ROUND((finish - start) * ${MS_PER_DAY}) AS INTEGER) AS spent FROM (SELECT ${INSTANT("completed_at")} AS finish, ` +
        `${INSTANT("created_at")} AS start FROM exercise_records WHERE ${READABLE})) ` +
        "WHERE span IS NOT NULL AND spent > 0 GROUP BY span",
      bounds.map((bound) => bound.toISOString()),
    );
    const spent = spans.map(() => 0);
    for (const row of rows) {
      const span = countOrZero(row.span);
      if (span >= 0 && span < spent.length) spent[span] = countOrZero(row.ms);
    }
    return spent;
  }

  /** When each set done at or after `since` was last worked on: its finish, or its start when unfinished. */
  async activitySince(since: Date): Promise<string[]> {
    const moment = `COALESCE(CASE WHEN typeof(completed_at) = 'text' THEN completed_at END, ${TEXT_OR_EMPTY("created_at")})`;
    const rows = await this.query(
      `SELECT moment FROM (SELECT ${moment} AS moment FROM exercise_records WHERE ${READABLE}) WHERE julianday(moment) >= julianday($1)`,
      [since.toISOString()],
    );
    return rows.map((row) => textOrEmpty(row.moment));
  }

  /**
   * The database's counts of the writes to the sets and to the weak points,
   * as one text that changes with every write to either (by this program or
   * another); null when the file does not count them.
   */
  async practiceWrites(): Promise<string | null> {
    const rows = await this.query(
      "SELECT group_concat(tbl || '=' || changes, ' ') AS writes, COUNT(*) AS tables FROM " +
        "(SELECT tbl, changes FROM sync_marks WHERE tbl IN ('exercise_records', 'weak_points') ORDER BY tbl)",
    );
    return rows[0]?.tables === 2 ? textOr(rows[0].writes, null) : null;
  }

  /**
   * The subject each weak point's knowledge point was first practised under,
   * going through the sets newest first and their questions in order: the
   * question's own subject text (which the caller may find blank) and the
   * set's subject.
   */
  async subjectsOfWeakPoints(): Promise<PointSubject[]> {
    // The sets' questions are walked once, and only the knowledge point texts
    // of the questions themselves (members of the list's objects, at paths
    // "$[n]") that name a weak point are kept: the questions are not copied
    // out, and the winning question's subject is looked up afterwards.
    const questions = "CASE WHEN json_valid(r.questions) THEN r.questions ELSE '[]' END";
    const place = "CAST(substr(t.path, 3) AS INTEGER)";
    // Where a point was practised: the set's time, then the question's place
    // in it (earlier places rank higher), as one text that sorts as the pair.
    const rank = `${TEXT_OR_EMPTY("r.created_at")} || char(1) || printf('%010d', 2147483647 - ${place})`;
    const subject = "p.place || '.subject'";
    // Of the rows of one point, MAX(rank) picks the bare columns' row.
    const rows = await this.query(
      `SELECT p.point, CASE WHEN json_type(e.questions, ${subject}) = 'text' THEN json_extract(e.questions, ${subject}) END AS questionSubject, ` +
        "p.recordSubject FROM (SELECT point, record, place, recordSubject, MAX(rank) FROM (" +
        `SELECT t.atom AS point, r.rowid AS record, t.path AS place, ${TEXT_OR_EMPTY("r.subject")} AS recordSubject, ${rank} AS rank ` +
        `FROM exercise_records r, json_tree(${questions}) t WHERE typeof(r.id) = 'text' AND t.key = 'knowledgePoint' AND t.type = 'text' ` +
        `AND t.path = '$[' || ${place} || ']' AND t.atom IN (SELECT knowledge_node_id FROM weak_points)) GROUP BY point) p ` +
        "JOIN exercise_records e ON e.rowid = p.record",
    );
    return rows.map((row) => ({
      point: textOrEmpty(row.point),
      questionSubject: textOr(row.questionSubject, null),
      recordSubject: textOrEmpty(row.recordSubject),
    }));
  }

  async findById(id: string): Promise<ExerciseRecord | null> {
    const rows = await this.query("SELECT * FROM exercise_records WHERE id = $1", [id]);
    return rows.length > 0 ? this.toDomain(rows[0]) : null;
  }

  async create(input: NewExerciseRecord): Promise<ExerciseRecord> {
    const record: ExerciseRecord = {
      id: input.id ?? newId(),
      title: input.title,
      subject: input.subject,
      topic: input.topic,
      difficulty: input.difficulty,
      questionType: input.questionType,
      questions: input.questions,
      score: input.score ?? 0,
      correctCount: input.correctCount ?? 0,
      totalCount: input.totalCount ?? 0,
      createdAt: input.createdAt ?? nowIso(),
      completedAt: input.completedAt ?? null,
    };
    await this.execute(
      "INSERT INTO exercise_records (id, title, subject, topic, difficulty, question_type, questions, score, " +
        "correct_count, total_count, created_at, completed_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)",
      [
        record.id,
        record.title,
        record.subject,
        record.topic,
        record.difficulty,
        record.questionType,
        JSON.stringify(record.questions),
        record.score,
        record.correctCount,
        record.totalCount,
        record.createdAt,
        record.completedAt,
      ],
    );
    return record;
  }

  async updateResult(id: string, score: number, correctCount: number, totalCount: number): Promise<void> {
    await this.execute(
      "UPDATE exercise_records SET score = $1, correct_count = $2, total_count = $3, completed_at = $4 WHERE id = $5",
      [score, correctCount, totalCount, nowIso(), id],
    );
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM exercise_records WHERE id = $1", [id]);
  }
}

export const exerciseRecordRepository = new ExerciseRecordRepository();

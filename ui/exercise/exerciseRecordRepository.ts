import { BaseRepository } from "../data/baseRepository";
import { countOrZero, enumOrDefault, newId, nowIso, textOr, textOrEmpty } from "../data/conventions";
import type { Row } from "../data/database";
import type { ExerciseRecord, NewExerciseRecord } from "./exerciseRecord";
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

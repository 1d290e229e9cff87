import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { DEMO_EXERCISE } from "./demoExercise";
import { exerciseRecordRepository } from "./exerciseRecordRepository";
import { exerciseService } from "./exerciseService";
import { openPageDatabase } from "../data/testing/databases";
import { emptyExercises, settledRows } from "./testing/exerciseDatabase";
import type { Exercise, Question } from "./types";
import { weakPointStore } from "./weakPointStore";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyExercises(db, { loaded: true }));
afterEach(() => vi.restoreAllMocks());

const weakRows = () =>
  settledRows(db, "SELECT knowledge_node_id, sub_task_id, wrong_count, correct_streak FROM weak_points ORDER BY knowledge_node_id");

const question = (over: Partial<Question>): Question => ({
  id: "q",
  type: "fill",
  subject: "数学",
  knowledgePoint: "kp",
  difficulty: "easy",
  content: "",
  correctAnswer: "1",
  explanation: "",
  ...over,
});

const exercise = (questions: Question[]): Exercise => ({
  id: "set",
  title: "函数 练习",
  subject: "数学",
  topic: "函数",
  difficulty: "hard",
  questionType: "fill",
  questions,
  createdAt: "2026-01-01T00:00:00.000Z",
});

describe("exerciseService.gradeAndRecord", () => {
  it("records the demo set submitted empty as five wrong answers over four keys", async () => {
    const graded = exerciseService.gradeAndRecord(DEMO_EXERCISE, {});
    expect([graded.correctCount, graded.totalCount]).toEqual([0, 5]);
    expect(graded.results.every((entry) => entry.result.analysis === "Not answered.")).toBe(true);
    expect(await weakRows()).toEqual([
      { knowledge_node_id: "Relative adverb where", sub_task_id: "", wrong_count: 1, correct_streak: 0 },
      { knowledge_node_id: "Relative pronoun which/that", sub_task_id: "", wrong_count: 2, correct_streak: 0 },
      { knowledge_node_id: "Relative pronoun who", sub_task_id: "", wrong_count: 1, correct_streak: 0 },
      { knowledge_node_id: "Relative pronoun whose", sub_task_id: "", wrong_count: 1, correct_streak: 0 },
    ]);
  });

  it("grades the demo set's option-text keys against the letters the screen gives", () => {
    const graded = exerciseService.gradeAndRecord(DEMO_EXERCISE, {
      "1": "B",
      "2": "C",
      "3": ["B", "A"],
      "4": " Where ",
      "5": "The man who is wearing a blue shirt is my teacher.",
    });
    expect([graded.correctCount, graded.totalCount]).toEqual([5, 5]);
  });

  it("counts right answers on known keys, partial answers as wrong, and leaves ungraded and input-less questions out", async () => {
    weakPointStore.getState().recordWrong("known");
    const set = exercise([
      question({ id: "right", knowledgePoint: "known", correctAnswer: "x" }),
      question({ id: "part", type: "short", knowledgePoint: "partly", correctAnswer: "a long answer" }),
      question({ id: "essay", type: "essay", knowledgePoint: "essay-kp" }),
      question({ id: "proof", type: "proof", knowledgePoint: "proof-kp" }),
      question({ id: "match", type: "matching", knowledgePoint: "match-kp" }),
      question({ id: "bare", type: "single", knowledgePoint: "no-options-kp" }),
    ]);
    exerciseService.gradeAndRecord(set, { right: "x", part: "a long", essay: "文", proof: "" });
    expect(await weakRows()).toEqual([
      { knowledge_node_id: "known", sub_task_id: "", wrong_count: 1, correct_streak: 1 },
      { knowledge_node_id: "partly", sub_task_id: "", wrong_count: 1, correct_streak: 0 },
    ]);
  });

  it("records a composite question's wrong and unanswered parts under the question's point with the first sub id", async () => {
    const set = exercise([
      question({
        id: "c",
        type: "reading",
        knowledgePoint: "阅读理解",
        subQuestions: [
          { id: "c1", type: "fill", correctAnswer: "yes", explanation: "" },
          { id: "c2", type: "fill", correctAnswer: "no", explanation: "" },
          { id: "c3", type: "fill", correctAnswer: "ok", explanation: "" },
          { id: "c4", type: "fill", correctAnswer: "ok", explanation: "" },
          { id: "c5", type: "essay", correctAnswer: "ok", explanation: "" },
        ],
      }),
    ]);
    const graded = exerciseService.gradeAndRecord(set, { c1: "yes", c2: "maybe", c3: "nope", c5: "文章" });
    expect([graded.correctCount, graded.totalCount]).toEqual([1, 5]);
    expect(await weakRows()).toEqual([{ knowledge_node_id: "阅读理解", sub_task_id: "c2", wrong_count: 3, correct_streak: 0 }]);
  });
});

describe("exerciseService.saveRecord and the records", () => {
  it("stores a finished set under a new id with its score and completion time", async () => {
    const set = exercise([question({ id: "1" }), question({ id: "2" }), question({ id: "3" })]);
    const saved = await exerciseService.saveRecord(set, 2, 3);
    expect(saved.id).not.toBe(set.id);
    expect(saved).toMatchObject({ title: "函数 练习", score: 67, correctCount: 2, totalCount: 3, difficulty: "hard" });
    expect(saved.completedAt).toEqual(expect.any(String));
    expect(await exerciseRecordRepository.findById(saved.id)).toEqual(saved);
    expect(Date.parse(saved.completedAt!) - Date.parse(saved.createdAt)).toBe(0);
    const again = await exerciseService.saveRecord(set, 0, 0);
    expect(again.score).toBe(0);
    expect((await exerciseRecordRepository.findAll()).map((r) => r.id)).toEqual([again.id, saved.id]);
  });

  it("counts a set as started the clock's seconds before it was finished", async () => {
    const timed = await exerciseService.saveRecord(exercise([question({ id: "1" })]), 1, 1, 754);
    const stored = await exerciseRecordRepository.findById(timed.id);
    expect(Date.parse(stored!.completedAt!) - Date.parse(stored!.createdAt)).toBe(754_000);
  });

  it("creates with defaults, updates the result and removes", async () => {
    const created = await exerciseRecordRepository.create({
      id: "given",
      title: "t",
      subject: "s",
      topic: "p",
      difficulty: "easy",
      questionType: "single",
      questions: [question({ id: "1" })],
    });
    expect(created).toMatchObject({ id: "given", score: 0, correctCount: 0, totalCount: 0, completedAt: null });
    await exerciseRecordRepository.updateResult("given", 50, 1, 2);
    const updated = await exerciseRecordRepository.findById("given");
    expect(updated).toMatchObject({ score: 50, correctCount: 1, totalCount: 2, questions: [question({ id: "1" })] });
    expect(updated!.completedAt).toEqual(expect.any(String));
    await exerciseRecordRepository.remove("given");
    expect(await exerciseRecordRepository.findById("given")).toBeNull();
  });

  it("reads odd stored values safely, and one bad questions text spoils only its own record", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute(
      "INSERT INTO exercise_records (id, title, subject, topic, difficulty, question_type, questions, score, correct_count, total_count, created_at) " +
        "VALUES ('bad', 'b', NULL, NULL, 'extreme', 'single', '[{\"id\":', NULL, NULL, NULL, '2026-01-02T00:00:00.000Z'), " +
        "('good', 'g', 's', 't', 'hard', 'fill', '[]', 80, 4, 5, '2026-01-01T00:00:00.000Z')",
    );
    const [bad, good] = await exerciseRecordRepository.findAll();
    expect(bad).toMatchObject({ id: "bad", subject: "", topic: "", difficulty: "medium", questions: [], score: 0, correctCount: 0, completedAt: null });
    expect(good).toMatchObject({ id: "good", difficulty: "hard", score: 80, correctCount: 4, totalCount: 5 });
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("[exerciseRecordRepository]"), expect.any(Error));
  });
});

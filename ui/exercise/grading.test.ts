import { describe, expect, it } from "vitest";
import { compositeResult, gradeAnswer, gradeExerciseSet, keyLetters, normalizeAnswer, scorePercent } from "./grading";
import { answerInputKind, normalizeQuestionType, questionTypeLabel } from "./questionTypes";
import type { GradeOutcome, Question } from "./types";

const question = (over: Partial<Question>): Question => ({
  id: "q",
  type: "single",
  subject: "English",
  knowledgePoint: "kp",
  difficulty: "medium",
  content: "",
  correctAnswer: "",
  explanation: "",
  ...over,
});

describe("normalizeAnswer", () => {
  it.each([
    [" WHERE ", "where"],
    ["a  b", "a b"],
    ["\u3000答\u3000案\u3000", "答 案"],
    ["\t x \u00a0\u2003 y \n", "x y"],
    ["\u0085x\u0085\u2028y\u0085", "x y"],
    ["ÀB İ", "àb i\u0307"],
  ])("%j -> %j", (text, expected) => {
    expect(normalizeAnswer(text)).toBe(expected);
  });
});

describe("gradeAnswer", () => {
  const OPTIONS = ["who", "which", "what", "whose"];
  it.each<[string, string, unknown, unknown, GradeOutcome, string, (readonly unknown[])?]>([
    ["fill with blanks and capitals", "fill", " WHERE ", "where", "correct", "Correct."],
    ["fill, two blanks count as one", "fill", "in  which", "in which", "correct", "Correct."],
    ["fill wrong shows the stored key", "fill", "what", "Where", "incorrect", "Incorrect. Answer: Where. expl"],
    ["fill not answered", "fill", "", "where", "incorrect", "Not answered."],
    ["single letter key", "single", "b", "B", "correct", "Correct."],
    ["single key equal to an option text", "single", "B", "which", "correct", "Correct.", OPTIONS],
    ["single wrong letter against an option text key", "single", "A", "which", "incorrect", "Incorrect. Answer: which. expl", OPTIONS],
    ["single list key is compared joined", "single", "A,B", ["A", "B"], "correct", "Correct."],
    ["truefalse key true", "truefalse", "true", true, "correct", "Correct."],
    ["fill key 3", "fill", " 3 ", 3, "correct", "Correct."],
    ["fill key null", "fill", "x", null, "incorrect", "Incorrect. Answer: . expl"],
    ["fill key missing", "fill", "x", undefined, "incorrect", "Incorrect. Answer: . expl"],
    ["multiple in another order", "multiple", ["which", "that"], ["that", "which"], "correct", "Correct."],
    ["multiple one of two", "multiple", ["that"], ["that", "which"], "partial", "Got 1/2. Answer: that, which. expl"],
    ["multiple none of two", "multiple", ["what"], ["that", "which"], "incorrect", "Incorrect. Answer: that, which. expl"],
    ["multiple extra entry is partial", "multiple", ["that", "which", "what"], ["that", "which"], "partial", "Got 2/2. Answer: that, which. expl"],
    ["multiple answered as text", "multiple", "that", ["that", "which"], "incorrect", "Select multiple."],
    ["multiple not answered", "multiple", [], ["that"], "incorrect", "Not answered."],
    ["multiple letters against option-text keys", "multiple", ["B", "D"], ["which", "whose"], "correct", "Correct.", OPTIONS],
    ["multiple key kept as text", "multiple", ["A", "C"], "A, C", "correct", "Correct."],
    ["multiple key kept as text, partial", "multiple", ["A"], "A，C", "partial", "Got 1/2. Answer: A, C. expl"],
    ["multiple key null", "multiple", ["A"], null, "incorrect", "Incorrect. Answer: . expl"],
    ["short equal", "short", "The MAN who ", "the man who", "correct", "Correct."],
    ["short prefix of the key", "short", "The man who is", "The man who is wearing", "partial", "Partly correct. Reference: The man who is wearing. expl"],
    ["short with one word changed", "short", "The man who is eating", "The man who is wearing", "incorrect", "Incorrect. Reference: The man who is wearing. expl"],
    ["translation containing the key", "translation", "it is a book indeed", "a book", "partial", "Partly correct. Reference: a book. expl"],
    ["correction key false", "correction", "false", false, "correct", "Correct."],
    ["essay is partial", "essay", "My day", "ref", "partial", "Needs manual/AI grading. Reference:\nref\n\nexpl"],
    ["proof with a list key", "proof", "x", ["step 1", "step 2"], "partial", "Needs manual/AI grading. Reference:\nstep 1\nstep 2\n\nexpl"],
    ["essay not answered", "essay", "", "ref", "incorrect", "Not answered."],
    ["matching as given", "matching", "x", "x", "incorrect", "Unknown type."],
    ["unknown not answered", "ordering", undefined, "x", "incorrect", "Not answered."],
  ])("%s", (_name, type, answer, key, outcome, analysis, options) => {
    const result = gradeAnswer(type, answer, key, "expl", options);
    expect(result).toEqual({
      correct: outcome === "correct",
      partial: outcome === "partial",
      result: outcome,
      analysis,
    });
  });

  it("grades without a crash whatever the explanation is", () => {
    expect(gradeAnswer("fill", "a", "b", undefined).analysis).toBe("Incorrect. Answer: b. ");
  });
});

describe("question types", () => {
  it.each([
    ["single", "single"],
    ["proof", "proof"],
    ["matching", "short"],
    ["cloze", "short"],
    ["nonsense", "short"],
    [undefined, "short"],
  ])("normalizeQuestionType(%j) is %j", (type, expected) => {
    expect(normalizeQuestionType(type)).toBe(expected);
  });

  it("labels known types and shows unknown ones as written", () => {
    expect([questionTypeLabel("truefalse"), questionTypeLabel("graph"), questionTypeLabel("riddle")]).toEqual(["判断", "Graph", "riddle"]);
    expect(questionTypeLabel("toString")).toBe("toString");
  });

  it.each<[string, Partial<Question>, ReturnType<typeof answerInputKind>]>([
    ["single with options", { type: "single", options: ["a"] }, "choice"],
    ["single without options", { type: "single" }, null],
    ["essay", { type: "essay" }, "text"],
    ["matching", { type: "matching" }, null],
    ["composite", { type: "short", subQuestions: [{ id: "s", type: "fill", correctAnswer: "", explanation: "" }] }, null],
  ])("input of %s", (_name, over, kind) => {
    expect(answerInputKind(question(over))).toBe(kind);
  });

  it.each<[string, Partial<Question>, string[]]>([
    ["a letter key", { type: "single", correctAnswer: " b ", options: ["x", "y"] }, ["B"]],
    ["an option text key", { type: "single", correctAnswer: "which", options: ["who", "which"] }, ["B"]],
    ["multiple option texts", { type: "multiple", correctAnswer: ["that", "which"], options: ["that", "which", "what"] }, ["A", "B"]],
    ["multiple key text", { type: "multiple", correctAnswer: "A,C", options: ["p", "q", "r"] }, ["A", "C"]],
  ])("key letters of %s", (_name, over, letters) => {
    expect(keyLetters(question(over))).toEqual(letters);
  });
});

describe("gradeExerciseSet", () => {
  it("grades simple and composite questions in order with sub-entries in place", () => {
    const set = {
      questions: [
        question({ id: "1", type: "single", correctAnswer: "A", options: ["x", "y"] }),
        question({
          id: "2",
          type: "reading",
          subQuestions: [
            { id: "2a", type: "fill", correctAnswer: "yes", explanation: "" },
            { id: "2b", type: "matching", correctAnswer: "x", explanation: "" },
          ],
        }),
        question({ id: "3", type: "matching", correctAnswer: "pair", explanation: "e" }),
      ],
    };
    const graded = gradeExerciseSet(set, { "1": "A", "2a": "YES", "2b": "x", "3": "pair" });
    expect(graded.results.map((e) => ["questionId" in e ? e.questionId : `sub:${e.subId}`, e.result.analysis])).toEqual([
      ["1", "Correct."],
      ["sub:2a", "Correct."],
      ["sub:2b", "Unknown type."],
      ["3", "Correct."],
    ]);
    expect([graded.correctCount, graded.totalCount]).toEqual([3, 4]);
  });

  it("reads a choice part's option-text key as its letter", () => {
    const set = {
      questions: [
        question({
          id: "r",
          type: "reading",
          subQuestions: [
            { id: "r1", type: "single", options: ["tree", "river"], correctAnswer: "river", explanation: "" },
            { id: "r2", type: "multiple", options: ["a", "b", "c"], correctAnswer: ["a", "c"], explanation: "" },
          ],
        }),
      ],
    };
    expect(gradeExerciseSet(set, { r1: "B", r2: ["C", "A"] }).correctCount).toBe(2);
  });

  it("never counts a partial answer as correct", () => {
    const graded = gradeExerciseSet({ questions: [question({ id: "e", type: "essay", correctAnswer: "r" })] }, { e: "text" });
    expect([graded.correctCount, graded.totalCount]).toEqual([0, 1]);
  });

  const outcome = (result: GradeOutcome) => ({
    correct: result === "correct",
    partial: result === "partial",
    result,
    analysis: "",
  });
  it.each<[string, GradeOutcome[], GradeOutcome]>([
    ["every part right", ["correct", "correct"], "correct"],
    ["some parts right", ["correct", "incorrect"], "partial"],
    ["a part partly right", ["incorrect", "partial"], "partial"],
    ["no part right", ["incorrect", "incorrect"], "incorrect"],
  ])("marks a composite question with %s as %s", (_name, parts, mark) => {
    expect(compositeResult(parts.map(outcome)).result).toBe(mark);
  });

  it.each([
    [2, 3, 67],
    [1, 8, 13],
    [1, 3, 33],
    [7, 40, 18],
    [1, 200, 1],
    [5, 5, 100],
    [0, 0, 0],
  ])("%i of %i scores %i", (correctCount, totalCount, score) => {
    expect(scorePercent(correctCount, totalCount)).toBe(score);
  });
});

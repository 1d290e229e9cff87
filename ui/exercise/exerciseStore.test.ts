import { beforeEach, describe, expect, it } from "vitest";
import { DEMO_EXERCISE } from "./demoExercise";
import { useExerciseStore } from "./exerciseStore";
import type { Exercise } from "./types";
import { weakPointStore } from "./weakPointStore";

const store = () => useExerciseStore.getState();

beforeEach(() => {
  store().reset();
  weakPointStore.setState({ weakPoints: [], loaded: true });
});

describe("useExerciseStore", () => {
  it.each<[string, unknown]>([
    ["no questions", { ...DEMO_EXERCISE, questions: [] }],
    ["a question list that is not a list", { ...DEMO_EXERCISE, questions: "1,2" }],
    ["repeated ids", { ...DEMO_EXERCISE, questions: [DEMO_EXERCISE.questions[0], DEMO_EXERCISE.questions[0]] }],
    ["a question that is not an object", { ...DEMO_EXERCISE, questions: [null, DEMO_EXERCISE.questions[1]] }],
    ["nothing", null],
  ])("ignores a set with %s and keeps the one it holds", (_name, set) => {
    store().setExercise(DEMO_EXERCISE);
    store().setAnswer("1", "B");
    expect(store().setExercise(set as Exercise)).toBe(false);
    expect(store()).toMatchObject({ exercise: DEMO_EXERCISE, answers: { "1": "B" } });
  });

  it("grades the stored answers without touching the weak points, and resets to no set", () => {
    store().submitAndGrade();
    expect(store().graded).toBe(false);
    store().setExercise(DEMO_EXERCISE);
    store().setAnswer("1", "B");
    store().setAnswer("3", ["A", "B"]);
    store().submitAndGrade();
    expect(store()).toMatchObject({ graded: true, correctCount: 2, totalCount: 5 });
    expect(store().results).toHaveLength(5);
    expect(weakPointStore.getState().weakPoints).toEqual([]);

    store().setExercise(DEMO_EXERCISE);
    expect(store()).toMatchObject({ graded: false, answers: {}, results: [], correctCount: 0, totalCount: 0 });
    store().reset();
    expect(store().exercise).toBeNull();
  });
});

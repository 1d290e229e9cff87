// A weak point: per knowledge point, the wrong answers in total and the right
// answers since the last wrong one, with the status they give.

export type WeakStatus = "observed" | "weak" | "mastered" | "indirect-weak";
export const WEAK_STATUSES: readonly WeakStatus[] = ["observed", "weak", "mastered", "indirect-weak"];

export interface WeakPoint {
  id: string;
  /** The entry's key: a question's knowledge point text, or a subtask's knowledge node id. */
  knowledgeNodeId: string;
  /** The sub-question id when a wrong sub-answer created the entry, else empty; never changed afterwards. */
  subTaskId: string;
  status: WeakStatus;
  wrongCount: number;
  correctStreak: number;
  lastPracticed: string;
  createdAt: string;
}

export const WEAK_AT_WRONG_COUNT = 5;
export const WEAK_BELOW_STREAK = 3;
export const MASTERED_AT_STREAK = 5;

/** The status two counts give; the first matching rule wins. */
export function computeWeakStatus(wrongCount: number, correctStreak: number): Exclude<WeakStatus, "indirect-weak"> {
  if (wrongCount === 0) return "observed";
  if (wrongCount >= WEAK_AT_WRONG_COUNT && correctStreak < WEAK_BELOW_STREAK) return "weak";
  if (correctStreak >= MASTERED_AT_STREAK) return "mastered";
  return "observed";
}

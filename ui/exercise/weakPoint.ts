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

/** The student's weak-point settings: N wrong answers make a point weak, M right ones in a row master it, a weak mark fades after D days. */
export interface WeakThresholds {
  weakAtWrongCount: number;
  masteredAtStreak: number;
  fadeAfterDays: number;
}

// Below this streak a point with enough wrong answers stays weak; a smaller M lowers it with it.
const WEAK_BELOW_STREAK = 3;

/** The streak below which a point with enough wrong answers is weak. */
export function weakBelowStreak(thresholds: WeakThresholds): number {
  return Math.min(WEAK_BELOW_STREAK, thresholds.masteredAtStreak);
}

/** The status two counts give; the first matching rule wins. */
export function computeWeakStatus(
  wrongCount: number,
  correctStreak: number,
  thresholds: WeakThresholds,
): Exclude<WeakStatus, "indirect-weak"> {
  if (wrongCount === 0) return "observed";
  if (wrongCount >= thresholds.weakAtWrongCount && correctStreak < weakBelowStreak(thresholds)) return "weak";
  if (correctStreak >= thresholds.masteredAtStreak) return "mastered";
  return "observed";
}

const DAY_MS = 24 * 60 * 60 * 1000;

/** The status as shown at `now`: a weak mark not practised for D days has faded to observed. */
export function currentWeakStatus(point: WeakPoint, now: number, thresholds: WeakThresholds): WeakStatus {
  if (point.status !== "weak") return point.status;
  const last = Date.parse(point.lastPracticed);
  return Number.isFinite(last) && now - last > thresholds.fadeAfterDays * DAY_MS ? "observed" : "weak";
}

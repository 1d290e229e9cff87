import { settingsStore } from "../settings";
import type { WeakThresholds } from "./weakPoint";

/** The weak-point settings as they stand now. */
export function weakThresholds(): WeakThresholds {
  const { weakPointN, weakPointM, weakPointD } = settingsStore.getState();
  return { weakAtWrongCount: weakPointN, masteredAtStreak: weakPointM, fadeAfterDays: weakPointD };
}

// The weak points in memory. Actions change memory first and hand the write to
// the repository without waiting; a failed write is logged, memory stays.
import { create } from "zustand";
import { newId, nowIso } from "../data/conventions";
import { computeWeakStatus, currentWeakStatus, type WeakPoint } from "./weakPoint";
import { weakPointRepository } from "./weakPointRepository";
import { weakThresholds } from "./weakThresholds";

export interface WeakPointState {
  weakPoints: WeakPoint[];
  loaded: boolean;
  loadFromDB: () => Promise<void>;
  recordWrong: (key: unknown, subTaskId?: unknown) => void;
  recordCorrect: (key: unknown) => void;
}

const usableKey = (key: unknown): key is string => typeof key === "string" && key.trim() !== "";

let pendingLoad: Promise<void> | null = null;
// Changes made while a load is reading; the load then reads again, after the
// writes of those changes, so that it does not put older rows over them.
let changesDuringLoad = 0;

function persist(work: Promise<void>, action: "recordWrong" | "recordCorrect"): void {
  work.catch((error: unknown) => console.warn(`[weakPointStore] ${action} persist failed:`, error));
}

export const weakPointStore = create<WeakPointState>()((set, get) => ({
  weakPoints: [],
  loaded: false,

  loadFromDB() {
    if (get().loaded) return Promise.resolve();
    pendingLoad ??= (async () => {
      try {
        changesDuringLoad = 0;
        let weakPoints = await weakPointRepository.getAll();
        if (changesDuringLoad > 0) weakPoints = await weakPointRepository.getAll();
        const now = Date.now();
        const thresholds = weakThresholds();
        set({ weakPoints: weakPoints.map((point) => ({ ...point, status: currentWeakStatus(point, now, thresholds) })) });
      } catch (error) {
        console.warn("[weakPointStore] loadFromDB failed:", error);
      } finally {
        set({ loaded: true });
        pendingLoad = null;
      }
    })();
    return pendingLoad;
  },

  recordWrong(key, subTaskId = "") {
    if (!usableKey(key)) return;
    const now = nowIso();
    const thresholds = weakThresholds();
    const weakPoints = get().weakPoints;
    const existing = weakPoints.find((point) => point.knowledgeNodeId === key);
    const entry: WeakPoint = existing
      ? {
          ...existing,
          wrongCount: existing.wrongCount + 1,
          correctStreak: 0,
          status: computeWeakStatus(existing.wrongCount + 1, 0, thresholds),
          lastPracticed: now,
        }
      : {
          id: newId(),
          knowledgeNodeId: key,
          subTaskId: typeof subTaskId === "string" ? subTaskId : "",
          status: computeWeakStatus(1, 0, thresholds),
          wrongCount: 1,
          correctStreak: 0,
          lastPracticed: now,
          createdAt: now,
        };
    set({ weakPoints: existing ? weakPoints.map((point) => (point === existing ? entry : point)) : [...weakPoints, entry] });
    changesDuringLoad += 1;
    persist(weakPointRepository.addWrong(entry, thresholds), "recordWrong");
  },

  recordCorrect(key) {
    if (!usableKey(key)) return;
    const weakPoints = get().weakPoints;
    const existing = weakPoints.find((point) => point.knowledgeNodeId === key);
    if (!existing) return;
    const now = nowIso();
    const thresholds = weakThresholds();
    const correctStreak = existing.correctStreak + 1;
    const entry: WeakPoint = {
      ...existing,
      correctStreak,
      status: computeWeakStatus(existing.wrongCount, correctStreak, thresholds),
      lastPracticed: now,
    };
    set({ weakPoints: weakPoints.map((point) => (point === existing ? entry : point)) });
    changesDuringLoad += 1;
    persist(weakPointRepository.addCorrect(key, now, thresholds), "recordCorrect");
  },
}));

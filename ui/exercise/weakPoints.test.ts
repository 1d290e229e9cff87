import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { chatService } from "../chat";
import type { Database } from "../data";
import { settingsStore, type ModelConfig } from "../settings";
import { openPageDatabase } from "../data/testing/databases";
import { emptyExercises, settledRows } from "./testing/exerciseDatabase";
import { computeWeakStatus, currentWeakStatus, type WeakPoint, type WeakThresholds } from "./weakPoint";
import { weakPointRepository } from "./weakPointRepository";
import { weakPointStore } from "./weakPointStore";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyExercises(db, { loaded: true }));
afterEach(() => vi.restoreAllMocks());

const store = () => weakPointStore.getState();
const inMemory = (key: string) => store().weakPoints.find((p) => p.knowledgeNodeId === key);

async function storedRow(key: string) {
  const rows = await settledRows(db, "SELECT * FROM weak_points WHERE knowledge_node_id = $1", [key]);
  return rows[0];
}

function insertRow(point: Partial<Record<string, string | number | null>>) {
  const row = { id: crypto.randomUUID(), sub_task_id: "", last_practiced: "2026-01-01T00:00:00.000Z", created_at: "2026-01-01T00:00:00.000Z", ...point };
  const columns = Object.keys(row);
  return db.execute(
    `INSERT INTO weak_points (${columns.join(", ")}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(", ")})`,
    Object.values(row),
  );
}

const DEFAULTS: WeakThresholds = { weakAtWrongCount: 5, masteredAtStreak: 5, fadeAfterDays: 14 };
const initialSettings = settingsStore.getState();
afterEach(() => settingsStore.setState(initialSettings, true));

describe("computeWeakStatus", () => {
  it("takes the fixed thresholds of earlier versions from the default settings", () => {
    const { weakPointN, weakPointM, weakPointD } = settingsStore.getState();
    expect({ weakAtWrongCount: weakPointN, masteredAtStreak: weakPointM, fadeAfterDays: weakPointD }).toEqual(DEFAULTS);
  });

  it.each<[number, number, Partial<WeakThresholds>, string]>([
    [0, 0, {}, "observed"],
    [0, 9, {}, "observed"],
    [4, 0, {}, "observed"],
    [5, 0, {}, "weak"],
    [5, 2, {}, "weak"],
    [5, 3, {}, "observed"],
    [5, 4, {}, "observed"],
    [5, 5, {}, "mastered"],
    [1, 5, {}, "mastered"],
    [9, 7, {}, "mastered"],
    [2, 0, { weakAtWrongCount: 2 }, "weak"],
    [4, 0, { weakAtWrongCount: 6 }, "observed"],
    [5, 5, { masteredAtStreak: 8 }, "observed"],
    [5, 8, { masteredAtStreak: 8 }, "mastered"],
    [5, 2, { masteredAtStreak: 2 }, "mastered"],
    [5, 1, { masteredAtStreak: 2 }, "weak"],
  ])("%i wrong, streak %i, settings %o -> %s", (w, s, settings, status) => {
    expect(computeWeakStatus(w, s, { ...DEFAULTS, ...settings })).toBe(status);
  });

  it.each([
    ["weak, practised 14 days ago", "weak", 14, "weak"],
    ["weak, practised 15 days ago", "weak", 15, "observed"],
    ["mastered, practised long ago", "mastered", 400, "mastered"],
  ])("with D = 14 shows a point %s as %s", (_case, status, daysAgo, shown) => {
    const now = Date.parse("2026-06-30T12:00:00.000Z");
    const point = {
      status,
      lastPracticed: new Date(now - (daysAgo as number) * 86_400_000).toISOString(),
    } as WeakPoint;
    expect(currentWeakStatus(point, now, DEFAULTS)).toBe(shown);
  });
});

describe("weakPointStore recording", () => {
  it("walks the status sequence, in memory and in the table alike", async () => {
    const steps: ["wrong" | "right", number, number, string][] = [
      ["wrong", 1, 0, "observed"],
      ["wrong", 2, 0, "observed"],
      ["wrong", 3, 0, "observed"],
      ["wrong", 4, 0, "observed"],
      ["wrong", 5, 0, "weak"],
      ["right", 5, 1, "weak"],
      ["right", 5, 2, "weak"],
      ["right", 5, 3, "observed"],
      ["right", 5, 4, "observed"],
      ["right", 5, 5, "mastered"],
      ["wrong", 6, 0, "weak"],
    ];
    for (const [answer, wrongCount, correctStreak, status] of steps) {
      if (answer === "wrong") store().recordWrong("定语从句");
      else store().recordCorrect("定语从句");
      expect(inMemory("定语从句")).toMatchObject({ wrongCount, correctStreak, status });
      expect(await storedRow("定语从句")).toMatchObject({ wrong_count: wrongCount, correct_streak: correctStreak, status });
    }
    expect(store().weakPoints).toHaveLength(1);
  });

  it("records by the N and M of the settings, in memory and in the table alike", async () => {
    settingsStore.getState().setWeakPointN(2);
    settingsStore.getState().setWeakPointM(2);
    const steps: ["wrong" | "right", string][] = [
      ["wrong", "observed"],
      ["wrong", "weak"],
      ["right", "weak"],
      ["right", "mastered"],
    ];
    for (const [answer, status] of steps) {
      if (answer === "wrong") store().recordWrong("倒数");
      else store().recordCorrect("倒数");
      expect(inMemory("倒数")!.status).toBe(status);
      expect((await storedRow("倒数")).status).toBe(status);
    }
    settingsStore.getState().setWeakPointN(1);
    store().recordWrong("一错即弱");
    expect(inMemory("一错即弱")!.status).toBe("weak");
    expect((await storedRow("一错即弱")).status).toBe("weak");
  });

  it("creates an observed entry with its sub-question id on the first wrong answer, and keeps that id", async () => {
    store().recordWrong("函数", "sub-1");
    const created = inMemory("函数")!;
    expect(created).toMatchObject({ subTaskId: "sub-1", status: "observed", wrongCount: 1, correctStreak: 0 });
    expect(created.createdAt).toBe(created.lastPracticed);
    store().recordWrong("函数", "sub-2");
    expect(inMemory("函数")).toMatchObject({ id: created.id, subTaskId: "sub-1", createdAt: created.createdAt, wrongCount: 2 });
    expect(await storedRow("函数")).toMatchObject({ id: created.id, sub_task_id: "sub-1", created_at: created.createdAt, wrong_count: 2 });
  });

  it("writes nothing for a right answer on an unknown key or for a key that is not usable text", async () => {
    const execute = vi.spyOn(weakPointRepository, "execute");
    store().recordCorrect("从未错过");
    for (const key of ["", "   ", "\u3000", 42, null, undefined]) {
      store().recordWrong(key);
      store().recordCorrect(key);
    }
    expect(execute).not.toHaveBeenCalled();
    expect(store().weakPoints).toEqual([]);
    expect(await settledRows(db, "SELECT * FROM weak_points")).toEqual([]);
  });

  it("takes a sub-question id that is not text as empty", async () => {
    store().recordWrong("几何", 7);
    expect(inMemory("几何")!.subTaskId).toBe("");
    expect((await storedRow("几何")).sub_task_id).toBe("");
  });

  it("applies several answers on one key in a row, each on the counts the last one left", async () => {
    store().recordWrong("a");
    store().recordWrong("b");
    store().recordWrong("a");
    store().recordCorrect("a");
    expect(inMemory("a")).toMatchObject({ wrongCount: 2, correctStreak: 1 });
    expect(await storedRow("a")).toMatchObject({ wrong_count: 2, correct_streak: 1 });
    expect(store().weakPoints.map((p) => p.knowledgeNodeId)).toEqual(["a", "b"]);
  });

  it("logs a failed write and keeps the new counts in memory", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const failure = new Error("disk full");
    vi.spyOn(weakPointRepository, "addWrong").mockRejectedValue(failure);
    vi.spyOn(weakPointRepository, "addCorrect").mockRejectedValue(failure);
    store().recordWrong("k");
    store().recordCorrect("k");
    await settledRows(db, "SELECT 1");
    expect(warn).toHaveBeenCalledWith("[weakPointStore] recordWrong persist failed:", failure);
    expect(warn).toHaveBeenCalledWith("[weakPointStore] recordCorrect persist failed:", failure);
    expect(inMemory("k")).toMatchObject({ wrongCount: 1, correctStreak: 1 });
  });
});

describe("weakPointStore loading", () => {
  beforeEach(() => weakPointStore.setState({ loaded: false }));

  it("reads the table once, in creation order, with the stored values read safely", async () => {
    await insertRow({
      knowledge_node_id: "later",
      status: "weak",
      wrong_count: 6,
      correct_streak: 1,
      last_practiced: new Date().toISOString(),
      created_at: "2026-02-01T00:00:00.000Z",
    });
    await insertRow({ knowledge_node_id: "odd", status: "forgotten", wrong_count: null, correct_streak: null, created_at: "2026-01-15T00:00:00.000Z" });
    await insertRow({ knowledge_node_id: "indirect", status: "indirect-weak", wrong_count: 2, created_at: "2026-01-10T00:00:00.000Z" });
    await store().loadFromDB();
    expect(store().loaded).toBe(true);
    expect(store().weakPoints.map((p) => [p.knowledgeNodeId, p.status, p.wrongCount, p.correctStreak])).toEqual([
      ["indirect", "indirect-weak", 2, 0],
      ["odd", "observed", 0, 0],
      ["later", "weak", 6, 1],
    ]);
    const getAll = vi.spyOn(weakPointRepository, "getAll");
    await store().loadFromDB();
    expect(getAll).not.toHaveBeenCalled();
  });

  it("keeps the stored counts when the load failed", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await insertRow({ id: "stored-id", knowledge_node_id: "k", status: "observed", wrong_count: 4, correct_streak: 2 });
    const failure = new Error("no database");
    vi.spyOn(weakPointRepository, "getAll").mockRejectedValueOnce(failure);
    await store().loadFromDB();
    expect(warn).toHaveBeenCalledWith("[weakPointStore] loadFromDB failed:", failure);
    expect(store()).toMatchObject({ loaded: true, weakPoints: [] });

    store().recordCorrect("k");
    store().recordWrong("k");
    expect(await storedRow("k")).toMatchObject({
      id: "stored-id",
      wrong_count: 5,
      correct_streak: 0,
      status: "weak",
      created_at: "2026-01-01T00:00:00.000Z",
    });
  });

  it("does not put rows read before a change over that change", async () => {
    await insertRow({ knowledge_node_id: "k", wrong_count: 4 });
    const loading = store().loadFromDB();
    store().recordWrong("k");
    await loading;
    expect(inMemory("k")).toMatchObject({ wrongCount: 5, status: "weak" });
  });

  it("shows a weak mark not practised for D days as faded, and the next wrong answer marks it again", async () => {
    const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
    settingsStore.getState().setWeakPointD(7);
    await insertRow({ knowledge_node_id: "old", status: "weak", wrong_count: 5, last_practiced: daysAgo(8) });
    await insertRow({ knowledge_node_id: "recent", status: "weak", wrong_count: 5, last_practiced: daysAgo(6) });
    await store().loadFromDB();
    expect(store().weakPoints.map((p) => [p.knowledgeNodeId, p.status])).toEqual([
      ["old", "observed"],
      ["recent", "weak"],
    ]);
    store().recordWrong("old");
    expect(inMemory("old")!.status).toBe("weak");
  });

  it("shares one load between callers that start together", async () => {
    const getAll = vi.spyOn(weakPointRepository, "getAll");
    await Promise.all([store().loadFromDB(), store().loadFromDB()]);
    expect(getAll).toHaveBeenCalledTimes(1);
  });
});

describe("WeakPointRepository", () => {
  const point = (over: Partial<WeakPoint>): WeakPoint => ({
    id: "id-1",
    knowledgeNodeId: "k",
    subTaskId: "s",
    status: "observed",
    wrongCount: 1,
    correctStreak: 0,
    lastPracticed: "2026-01-01T00:00:00.000Z",
    createdAt: "2026-01-01T00:00:00.000Z",
    ...over,
  });

  it("upserts on the key, keeping the stored id and creation time", async () => {
    await weakPointRepository.upsert(point({}));
    await weakPointRepository.upsert(
      point({ id: "id-2", subTaskId: "t", status: "weak", wrongCount: 7, correctStreak: 1, lastPracticed: "2026-03-01T00:00:00.000Z", createdAt: "2026-03-01T00:00:00.000Z" }),
    );
    expect(await weakPointRepository.getAll()).toEqual([
      point({ subTaskId: "t", status: "weak", wrongCount: 7, correctStreak: 1, lastPracticed: "2026-03-01T00:00:00.000Z" }),
    ]);
  });

  it("sets status and counts by key, and counts the rows", async () => {
    expect(await weakPointRepository.count()).toBe(0);
    await weakPointRepository.upsert(point({}));
    await weakPointRepository.upsert(point({ id: "id-2", knowledgeNodeId: "other" }));
    await weakPointRepository.updateStatus("k", "mastered", 3, 5, "2026-04-01T00:00:00.000Z");
    expect(await weakPointRepository.getAll()).toEqual([
      point({ status: "mastered", wrongCount: 3, correctStreak: 5, lastPracticed: "2026-04-01T00:00:00.000Z" }),
      point({ id: "id-2", knowledgeNodeId: "other" }),
    ]);
    expect(await weakPointRepository.count()).toBe(2);
  });
});

describe("the chat's tools", () => {
  it("read the weak points the store holds", async () => {
    store().recordWrong("导数");
    const model: ModelConfig = {
      id: "m",
      name: "m",
      modelName: "gpt-4o",
      baseUrl: "https://api.example.com/v1",
      apiKeyEncoded: "",
      enabled: true,
      connectionStatus: "untested",
      contextWindow: 128000,
      providerKind: "openai",
    };
    const context = await chatService.buildToolContext(model);
    expect(await context.db.getWeakPoints()).toEqual([inMemory("导数")]);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BACKUP_INTERVAL_MS, createLifecycle, INTERVAL_SETTLE_MS, SHUTDOWN_PUSH_LIMIT_MS } from "./lifecycle";
import type { Lifecycle } from "./lifecycle";

const MINUTE = 60_000;

interface Deferred {
  promise: Promise<void>;
  resolve: () => void;
  reject: (error: Error) => void;
}

function deferred(): Deferred {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** Sync and backup actions that note each call; each call's outcome can be set. */
function recorder() {
  const calls: string[] = [];
  const outcomes: Record<string, (() => Promise<void>)[]> = { pull: [], push: [], prune: [], create: [] };
  const action = (name: string) => () => {
    calls.push(name);
    const next = outcomes[name].shift();
    return next ? next() : Promise.resolve();
  };
  return {
    calls,
    outcomes,
    actions: {
      sync: { pull: action("pull"), push: action("push") },
      backup: { prune: action("prune"), create: action("create") },
    },
  };
}

let lifecycle: Lifecycle | undefined;
let errors: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.useFakeTimers();
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  lifecycle?.stop();
  lifecycle = undefined;
  vi.useRealTimers();
  errors.mockRestore();
});

const logged = () => errors.mock.calls.map((args: unknown[]) => args[0]);

describe("sync timers", () => {
  it("with sync on and 15 minutes: one pull at start, then a pull followed by a push every 15 minutes", async () => {
    const { calls, actions } = recorder();
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 15);
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(["pull"]);

    await vi.advanceTimersByTimeAsync(15 * MINUTE - 1);
    expect(calls).toEqual(["pull"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(["pull", "pull", "push"]);
    await vi.advanceTimersByTimeAsync(15 * MINUTE);
    expect(calls).toEqual(["pull", "pull", "push", "pull", "push"]);
  });

  it("changing the interval to 0 stops the periodic runs and starts one more pull", async () => {
    const { calls, actions } = recorder();
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 15);
    await vi.advanceTimersByTimeAsync(0);
    lifecycle.setSync(true, 0);
    await vi.advanceTimersByTimeAsync(INTERVAL_SETTLE_MS);
    expect(calls).toEqual(["pull", "pull"]);
    await vi.advanceTimersByTimeAsync(60 * MINUTE);
    expect(calls).toEqual(["pull", "pull"]);
  });

  it("with sync off runs nothing, ever, and the shutdown push does not push", async () => {
    const { calls, actions } = recorder();
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(false, 15);
    await vi.advanceTimersByTimeAsync(120 * MINUTE);
    await lifecycle.shutdownPush();
    expect(calls.filter((c) => c === "pull" || c === "push")).toEqual([]);
  });

  it("switching sync off stops the periodic timer and starts nothing", async () => {
    const { calls, actions } = recorder();
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 15);
    await vi.advanceTimersByTimeAsync(0);
    lifecycle.setSync(false, 15);
    await vi.advanceTimersByTimeAsync(60 * MINUTE);
    expect(calls).toEqual(["pull"]);
  });

  it("typing an interval applies it once, after it settled", async () => {
    const { calls, actions } = recorder();
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 0);
    await vi.advanceTimersByTimeAsync(0);
    lifecycle.setSync(true, 1);
    await vi.advanceTimersByTimeAsync(200);
    lifecycle.setSync(true, 15);
    await vi.advanceTimersByTimeAsync(INTERVAL_SETTLE_MS);
    expect(calls).toEqual(["pull", "pull"]);
    // The timer runs every 15 minutes from the settled change, not every minute.
    await vi.advanceTimersByTimeAsync(14 * MINUTE);
    expect(calls).toEqual(["pull", "pull"]);
    await vi.advanceTimersByTimeAsync(1 * MINUTE);
    expect(calls).toEqual(["pull", "pull", "pull", "push"]);
  });

  it("runs one sync at a time: ticks while a run is in flight start nothing", async () => {
    const { calls, outcomes, actions } = recorder();
    const slow = deferred();
    outcomes.pull.push(() => slow.promise);
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 1);
    await vi.advanceTimersByTimeAsync(3 * MINUTE);
    expect(calls).toEqual(["pull"]);
    slow.resolve();
    await vi.advanceTimersByTimeAsync(1 * MINUTE);
    expect(calls).toEqual(["pull", "pull", "push"]);
  });

  it("a failed periodic pull is logged and not followed by a push; the next run goes on", async () => {
    const { calls, outcomes, actions } = recorder();
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 15);
    await vi.advanceTimersByTimeAsync(0);
    outcomes.pull.push(() => Promise.reject(new Error("remote unreachable")));
    await vi.advanceTimersByTimeAsync(15 * MINUTE);
    expect(calls).toEqual(["pull", "pull"]);
    expect(logged()).toEqual(["[LifecycleManager] 自动同步失败:"]);
    await vi.advanceTimersByTimeAsync(15 * MINUTE);
    expect(calls).toEqual(["pull", "pull", "pull", "push"]);
  });

  it("logs a failed pull at start and a failed push", async () => {
    const { outcomes, actions } = recorder();
    outcomes.pull.push(() => Promise.reject(new Error("no network")));
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 15);
    await vi.advanceTimersByTimeAsync(0);
    outcomes.push.push(() => Promise.reject(new Error("rejected")));
    await vi.advanceTimersByTimeAsync(15 * MINUTE);
    expect(logged()).toEqual(["[LifecycleManager] 启动拉取失败:", "[LifecycleManager] 自动同步失败:"]);
  });

  it("without sync actions nothing runs and nothing fails", async () => {
    lifecycle = createLifecycle({});
    lifecycle.setSync(true, 15);
    lifecycle.startBackups();
    await vi.advanceTimersByTimeAsync(60 * MINUTE);
    await lifecycle.shutdownPush();
    expect(vi.getTimerCount()).toBe(0);
    expect(logged()).toEqual([]);
  });
});

describe("backup timer", () => {
  it("prunes then backs up every 30 minutes, none at start, and keeps going after a failure", async () => {
    const { calls, outcomes, actions } = recorder();
    lifecycle = createLifecycle({ backup: actions.backup });
    lifecycle.startBackups();
    await vi.advanceTimersByTimeAsync(BACKUP_INTERVAL_MS - 1);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(["prune", "create"]);

    outcomes.prune.push(() => Promise.reject(new Error("disk full")));
    await vi.advanceTimersByTimeAsync(BACKUP_INTERVAL_MS);
    expect(calls).toEqual(["prune", "create", "prune"]);
    expect(logged()).toEqual(["[LifecycleManager] 自动备份失败:"]);

    await vi.advanceTimersByTimeAsync(BACKUP_INTERVAL_MS);
    expect(calls).toEqual(["prune", "create", "prune", "prune", "create"]);
  });
});

describe("shutdown push", () => {
  it("pushes once and resolves when the push ends", async () => {
    const { calls, actions } = recorder();
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 0);
    await vi.advanceTimersByTimeAsync(0);
    await Promise.all([lifecycle.shutdownPush(), lifecycle.shutdownPush()]);
    expect(calls).toEqual(["pull", "push"]);
    expect(logged()).toEqual([]);
  });

  it("gives up after 10 s and logs it", async () => {
    const { outcomes, actions } = recorder();
    outcomes.push.push(() => new Promise<void>(() => {}));
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 0);
    await vi.advanceTimersByTimeAsync(0);
    let done = false;
    void lifecycle.shutdownPush().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(SHUTDOWN_PUSH_LIMIT_MS - 1);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
    expect(logged()).toEqual(["[LifecycleManager] 退出时推送失败:"]);
  });

  it("waits for a run in flight before it pushes, and logs a failed push without rejecting", async () => {
    const { calls, outcomes, actions } = recorder();
    const slow = deferred();
    outcomes.pull.push(() => slow.promise);
    outcomes.push.push(() => Promise.reject(new Error("remote refused")));
    lifecycle = createLifecycle(actions);
    lifecycle.setSync(true, 15);
    const shutdown = lifecycle.shutdownPush();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual(["pull"]);
    slow.resolve();
    await expect(shutdown).resolves.toBeUndefined();
    expect(calls).toEqual(["pull", "push"]);
    expect(logged()).toEqual(["[LifecycleManager] 退出时推送失败:"]);
    // No periodic run starts once the page is shutting down.
    await vi.advanceTimersByTimeAsync(30 * MINUTE);
    expect(calls).toEqual(["pull", "push"]);
  });
});

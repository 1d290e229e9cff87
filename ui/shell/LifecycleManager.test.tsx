// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { settingsStore } from "../settings";
import { LifecycleManager } from "./LifecycleManager";
import { requestQuit } from "./testing/quitRequest";

const initialState = settingsStore.getState();

function syncActions() {
  const calls: string[] = [];
  let pushes: (() => void)[] = [];
  return {
    calls,
    finishPushes: () => {
      pushes.forEach((finish) => finish());
      pushes = [];
    },
    actions: {
      sync: {
        pull: async () => void calls.push("pull"),
        push: () =>
          new Promise<void>((resolve) => {
            calls.push("push");
            pushes.push(resolve);
          }),
      },
    },
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  settingsStore.setState(initialState, true);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("LifecycleManager", () => {
  it("follows syncEnabled in the settings store: a pull on switching on, nothing after switching off", async () => {
    const { calls, actions } = syncActions();
    render(<LifecycleManager actions={actions} />);
    await act(() => vi.advanceTimersByTimeAsync(60 * 60_000));
    expect(calls).toEqual([]);

    act(() => settingsStore.setState({ syncEnabled: true, syncAutoInterval: 15 }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(calls).toEqual(["pull"]);

    act(() => settingsStore.setState({ syncEnabled: false }));
    await act(() => vi.advanceTimersByTimeAsync(60 * 60_000));
    expect(calls).toEqual(["pull"]);
  });

  it("answers the host's quit request with the push, which the host can wait for", async () => {
    settingsStore.setState({ syncEnabled: true, syncAutoInterval: 0 });
    const { calls, actions, finishPushes } = syncActions();
    render(<LifecycleManager actions={actions} />);
    await act(() => vi.advanceTimersByTimeAsync(0));

    const work = requestQuit();
    expect(work).toHaveLength(1);
    let finished = false;
    void work[0].then(() => (finished = true));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(calls).toEqual(["pull", "push"]);
    expect(finished).toBe(false);
    finishPushes();
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(finished).toBe(true);
  });

  it("hands the host a settled promise and pushes nothing when sync is off", async () => {
    const { calls, actions } = syncActions();
    render(<LifecycleManager actions={actions} />);
    const work = requestQuit();
    await expect(work[0]).resolves.toBeUndefined();
    window.dispatchEvent(new Event("pagehide"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(calls).toEqual([]);
  });

  it("starts the push when the page is about to unload, and stops listening once removed", async () => {
    settingsStore.setState({ syncEnabled: true });
    const { calls, actions, finishPushes } = syncActions();
    const view = render(<LifecycleManager actions={actions} />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    window.dispatchEvent(new Event("pagehide"));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(calls).toEqual(["pull", "push"]);
    finishPushes();
    await act(() => vi.advanceTimersByTimeAsync(0));

    view.unmount();
    expect(requestQuit()).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });
});

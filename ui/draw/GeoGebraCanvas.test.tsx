// @vitest-environment jsdom
// The canvas's replay and reload rules, with the applet frame replaced by a
// recording applet. The real frame runs in the program: e2e/drawing.test.mjs.
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeApplet, type FakeApplet } from "./testing/fakeApplet";
import type { StyleOp } from "./types";

const frames: { mount: HTMLElement; params: Record<string, unknown>; applet: FakeApplet; removed: boolean }[] = [];
let frameFailure: Error | null = null;
vi.mock("./appletFrame", () => ({
  createAppletFrame: async (mount: HTMLElement, params: Record<string, unknown>) => {
    if (frameFailure) throw frameFailure;
    const record = { mount, params, applet: fakeApplet(), removed: false };
    frames.push(record);
    return { api: record.applet, remove: () => (record.removed = true) };
  },
}));
const { GeoGebraCanvas } = await import("./GeoGebraCanvas");

let size = 300;
const observers: (() => void)[] = [];
beforeEach(() => {
  frames.length = 0;
  observers.length = 0;
  frameFailure = null;
  size = 300;
  vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(() => size);
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(() => size);
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private callback: () => void) {
        observers.push(() => this.callback());
      }
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const ready = async (count = 1) => {
  await waitFor(() => expect(frames).toHaveLength(count), { timeout: 3000 });
  await waitFor(() => expect(screen.queryByText(/正在加载/)).toBeNull());
  return frames[count - 1].applet;
};
const op = (name: string): StyleOp => ({ type: "setFixed", name, args: [true] });

describe("GeoGebraCanvas", () => {
  it("creates the applet with the parameters and replays the lists, showing the loading text meanwhile", async () => {
    const onApiReady = vi.fn();
    render(<GeoGebraCanvas commands={["A=(0,0)", "B=(1,1)"]} styleOps={[op("A")]} onApiReady={onApiReady} />);
    expect(screen.getByText("正在加载 GeoGebra...")).toBeTruthy();
    const applet = await ready();
    expect(frames[0].params).toEqual({
      appName: "graphing",
      showToolBar: false,
      showAlgebraInput: false,
      showMenuBar: false,
      showResetIcon: true,
      enableLabelDrags: false,
      enableShiftDragZoom: true,
      enableRightClick: true,
      language: "zh",
      labeling: false,
    });
    expect(frames[0].mount.id).toMatch(/^ggb-\d+-[0-9a-z]{4}$/);
    expect(applet.calls[0]).toEqual(["setErrorDialogsActive", false]);
    expect(applet.evaluated()).toEqual(["A=(0,0)", "B=(1,1)"]);
    expect(onApiReady).toHaveBeenCalledWith(applet);
  });

  it("evaluates only the added commands when the list grows, and replays all after any other change", async () => {
    const { rerender } = render(<GeoGebraCanvas commands={["A=(0,0)", "B=(1,1)"]} styleOps={[]} />);
    const applet = await ready();
    applet.calls.length = 0;
    rerender(<GeoGebraCanvas commands={["A=(0,0)", "B=(1,1)", "C=(2,2)"]} styleOps={[op("C")]} />);
    await waitFor(() => expect(applet.calls.at(-1)).toEqual(["setRepaintActive", true]));
    expect(applet.evaluated()).toEqual(["C=(2,2)"]);
    expect(applet.calls).toContainEqual(["setFixed", "C", true]);
    expect(applet.calls.some(([m]) => m === "deleteObject")).toBe(false);

    applet.calls.length = 0;
    rerender(<GeoGebraCanvas commands={["A=(0,0)", "C=(2,2)"]} styleOps={[]} />);
    await waitFor(() => expect(applet.calls.at(-1)).toEqual(["setRepaintActive", true]));
    expect(applet.calls.filter(([m]) => m === "deleteObject").map(([, n]) => n)).toEqual(["A", "B", "C"]);
    expect(applet.evaluated()).toEqual(["A=(0,0)", "C=(2,2)"]);
  });

  it("does not replay when it is handed the same lists again", async () => {
    const commands = ["A=(0,0)"];
    const styleOps: StyleOp[] = [];
    const { rerender } = render(<GeoGebraCanvas commands={commands} styleOps={styleOps} />);
    const applet = await ready();
    const before = applet.calls.length;
    rerender(<GeoGebraCanvas commands={commands} styleOps={styleOps} />);
    await new Promise((r) => setTimeout(r, 50));
    expect(applet.calls).toHaveLength(before);
  });

  it("recreates the applet for a new app type, with the 3D loading text meanwhile", async () => {
    const { rerender } = render(<GeoGebraCanvas commands={["A=(0,0)"]} styleOps={[]} />);
    await ready();
    rerender(<GeoGebraCanvas commands={["A=(0,0)"]} styleOps={[]} appType="3d" />);
    expect(screen.getByText("正在加载 GeoGebra 3D...")).toBeTruthy();
    const second = await ready(2);
    expect(frames[0].removed).toBe(true);
    expect(frames[1].params.appName).toBe("3d");
    expect(second.evaluated()).toEqual(["A=(0,0)"]);
  });

  it("starts only once a container without a size gets one", async () => {
    vi.useFakeTimers();
    size = 0;
    render(<GeoGebraCanvas commands={["A=(0,0)"]} styleOps={[]} />);
    await act(() => vi.advanceTimersByTimeAsync(6000));
    expect(frames).toHaveLength(0);
    expect(screen.getByText("正在加载 GeoGebra...")).toBeTruthy();
    size = 400;
    act(() => observers.forEach((notify) => notify()));
    await act(() => vi.advanceTimersByTimeAsync(100));
    vi.useRealTimers();
    await ready();
  });

  it("shows the failure's text instead of the applet", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    frameFailure = new Error("GeoGebra 脚本加载失败，请检查网络连接");
    render(<GeoGebraCanvas commands={[]} styleOps={[]} />);
    expect(await screen.findByRole("alert")).toHaveProperty("textContent", "GeoGebra 脚本加载失败，请检查网络连接");
    expect(error).toHaveBeenCalledWith("[GeoGebraCanvas] Init error:", frameFailure);
    expect(screen.queryByText(/正在加载/)).toBeNull();
  });

  it.each([
    ["the applet frame's refusal", new Error("applet call refused: setColor")],
    ["an engine error", new TypeError("null is not an object (evaluating 'n.type')")],
    ["a failure without a message", new Error("")],
  ])("shows a Chinese text, not %s, when the start fails", async (_label, failure) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    frameFailure = failure;
    render(<GeoGebraCanvas commands={[]} styleOps={[]} />);
    expect(await screen.findByRole("alert")).toHaveProperty("textContent", "GeoGebra 初始化失败");
  });

  it("loads a tab whose style operations hold malformed entries, and keeps applying later updates", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const broken = [null, 5, { type: "wobble", name: "A" }, op("A")] as StyleOp[];
    const { rerender } = render(<GeoGebraCanvas commands={["A=(0,0)"]} styleOps={broken} />);
    const applet = await ready();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(applet.calls).toContainEqual(["setFixed", "A", true]);
    expect(warn).toHaveBeenCalledTimes(3);
    rerender(<GeoGebraCanvas commands={["A=(0,0)", "B=(1,1)"]} styleOps={[...broken, null as unknown as StyleOp]} />);
    await waitFor(() => expect(applet.evaluated()).toContain("B=(1,1)"));
    rerender(<GeoGebraCanvas commands={["A=(0,0)", "B=(1,1)", "C=(2,2)"]} styleOps={[op("C")]} />);
    await waitFor(() => expect(applet.calls).toContainEqual(["setFixed", "C", true]));
  });

  it("keeps only one applet in the page", async () => {
    render(<GeoGebraCanvas commands={[]} styleOps={[]} />);
    await ready();
    render(<GeoGebraCanvas commands={[]} styleOps={[]} containerId="ggb-fullscreen-x" />);
    await ready(2);
    expect(frames.map((f) => f.removed)).toEqual([true, false]);
  });
});

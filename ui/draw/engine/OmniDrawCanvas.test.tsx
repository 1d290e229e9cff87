// @vitest-environment jsdom
// The canvas view's event handling in jsdom, drawing onto a recording
// context. The real web view runs the same component in e2e/diagram-canvas.
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DIAGRAM_PAPER, OmniDrawCanvas } from "./OmniDrawCanvas";
import { registerRenderer } from "./index";
import type { OmniDiagram, RenderContext, Viewport } from "./index";
import { RecordingContext } from "./testing/recordingContext";

const contexts = new WeakMap<HTMLCanvasElement, RecordingContext>();
const drawnSizes: { width: number; height: number }[] = [];
registerRenderer("test:canvas-probe", (_config, context: RenderContext) => {
  drawnSizes.push({ width: context.width, height: context.height });
});
registerRenderer("test:canvas-throws", () => {
  throw new Error("the config had no nodes");
});
const probe: OmniDiagram = { kind: "test:canvas-probe" };

beforeEach(() => {
  drawnSizes.length = 0;
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    let ctx = contexts.get(this);
    if (!ctx) {
      ctx = new RecordingContext(this);
      contexts.set(this, ctx);
    }
    return ctx as unknown as CanvasRenderingContext2D;
  } as never);
  Object.defineProperty(window, "devicePixelRatio", { value: 1.5, configurable: true });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const canvasOf = (container: HTMLElement) => container.querySelector("canvas") as HTMLCanvasElement;
const touches = (...points: [number, number][]) => points.map(([clientX, clientY], identifier) => ({ clientX, clientY, identifier }));

describe("drawing", () => {
  it("sizes the backing store by device pixel ratio and super-sampling and draws in CSS pixels", () => {
    const { container } = render(<OmniDrawCanvas json={probe} width={600} height={400} />);
    const canvas = canvasOf(container);
    expect([canvas.width, canvas.height]).toEqual([1800, 1200]);
    expect([canvas.style.width, canvas.style.height]).toEqual(["600px", "400px"]);
    expect(drawnSizes).toEqual([{ width: 600, height: 400 }]);
  });

  it.each([
    ["a diagram", probe],
    ["a renderer's failure", { kind: "test:canvas-throws" }],
  ])("paints its own paper under %s before drawing on it", (_label, json) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { container } = render(<OmniDrawCanvas json={json} width={600} height={400} />);
    const ctx = contexts.get(canvasOf(container))!;
    const lastPaper = ctx.calls.findLastIndex((call) => call.op === "fillRect");
    expect(ctx.calls[lastPaper]).toMatchObject({ rect: [0, 0, 600, 400], state: { fillStyle: DIAGRAM_PAPER } });
    expect(ctx.calls.slice(0, lastPaper).every((call) => call.op === "fillRect" || call.op === "clearRect")).toBe(true);
  });

  it("shows a renderer's failure in place of the diagram instead of throwing", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { container } = render(<OmniDrawCanvas json={{ kind: "test:canvas-throws" }} />);
    const texts = contexts.get(canvasOf(container))!.texts().map((t) => t.text);
    expect(texts).toEqual(["⚠ 渲染失败", "图类型：test:canvas-throws", "the config had no nodes"]);
    expect(error).toHaveBeenCalledWith('[OmniDrawCanvas] Failed to render "test:canvas-throws":', expect.any(Error));
  });

  it("has no listeners, cursor or transform when it is not interactive", () => {
    const canvasListeners = vi.spyOn(HTMLCanvasElement.prototype, "addEventListener");
    const windowListeners = vi.spyOn(window, "addEventListener");
    const { container } = render(<OmniDrawCanvas json={probe} />);
    const canvas = canvasOf(container);
    expect(canvasListeners).not.toHaveBeenCalled();
    expect(windowListeners.mock.calls.filter(([type]) => type.startsWith("mouse"))).toEqual([]);
    expect([canvas.style.cursor, canvas.style.touchAction, canvas.style.transform]).toEqual(["", "", ""]);
    const wheel = new WheelEvent("wheel", { deltaY: 100, cancelable: true });
    canvas.dispatchEvent(wheel);
    expect(wheel.defaultPrevented).toBe(false);
  });
});

describe("viewport mode", () => {
  const mount = () => {
    const changes: Viewport[] = [];
    const view = render(<OmniDrawCanvas json={probe} interactive="viewport" onViewportChange={(v) => changes.push(v)} />);
    return { canvas: canvasOf(view.container), changes };
  };

  it("pans by the drag over the start viewport's scale, with the primary button only", () => {
    const { canvas, changes } = mount();
    expect(canvas.style.cursor).toBe("grab");
    fireEvent.mouseDown(canvas, { button: 2, clientX: 100, clientY: 100 });
    fireEvent.mouseMove(window, { clientX: 200, clientY: 100 });
    expect(changes).toEqual([]);
    fireEvent.mouseDown(canvas, { button: 0, clientX: 100, clientY: 100 });
    expect(canvas.style.cursor).toBe("grabbing");
    fireEvent.mouseMove(window, { clientX: 150, clientY: 100 });
    fireEvent.mouseMove(window, { clientX: 200, clientY: 100 });
    fireEvent.mouseUp(window);
    fireEvent.mouseMove(window, { clientX: 400, clientY: 100 });
    expect(changes).toHaveLength(2);
    const [xmin, xmax] = changes[1].xRange;
    expect(xmin).toBeCloseTo(-8 - 100 / (540 / 16), 3);
    expect(xmax).toBeCloseTo(8 - 100 / (540 / 16), 3);
    expect(changes[1].yRange).toEqual([-6, 6]);
    expect(canvas.style.cursor).toBe("grab");
  });

  it("loses no step of a wheel burst that arrives before the next render", () => {
    const { canvas, changes } = mount();
    // Pointer at world (0, 0): the middle of the 600 × 400 canvas.
    act(() => {
      canvas.dispatchEvent(new WheelEvent("wheel", { deltaY: 1, clientX: 300, clientY: 200, cancelable: true }));
      canvas.dispatchEvent(new WheelEvent("wheel", { deltaY: 1, clientX: 300, clientY: 200, cancelable: true }));
    });
    expect(changes[0].xRange[1]).toBeCloseTo(8.96);
    expect(changes[1].xRange[1]).toBeCloseTo(8 * 1.12 * 1.12);
    expect(changes[1].yRange[0]).toBeCloseTo(-6 * 1.12 * 1.12);
  });

  it("does nothing on a pinch", () => {
    const { canvas, changes } = mount();
    fireEvent.touchStart(canvas, { touches: touches([100, 100], [200, 100]) });
    fireEvent.touchMove(canvas, { touches: touches([50, 100], [250, 100]) });
    expect(changes).toEqual([]);
  });
});

describe("transform mode", () => {
  const mount = () => {
    const view = render(<OmniDrawCanvas json={probe} interactive="transform" />);
    return { canvas: canvasOf(view.container), ...view };
  };
  const scaleOf = (canvas: HTMLCanvasElement) => Number(/scale\(([^)]+)\)/.exec(canvas.style.transform)?.[1]);

  it("moves the bitmap without redrawing", () => {
    const { canvas } = mount();
    expect(canvas.style.transformOrigin).toBe("0 0");
    const draws = drawnSizes.length;
    fireEvent.mouseDown(canvas, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.mouseMove(window, { clientX: 40, clientY: 50 });
    fireEvent.mouseUp(window);
    fireEvent.wheel(canvas, { deltaY: -1, clientX: 0, clientY: 0 });
    expect(canvas.style.transform).toBe(`scale(1.1) translate(${30 / 1.1}px, ${40 / 1.1}px)`);
    expect(drawnSizes.length).toBe(draws);
  });

  it("pinches to twice the distance for twice the scale, and pans with one finger only after it is put down again", () => {
    const { canvas } = mount();
    fireEvent.touchStart(canvas, { touches: touches([100, 100], [150, 100]) });
    fireEvent.touchMove(canvas, { touches: touches([100, 100], [200, 100]) });
    expect(scaleOf(canvas)).toBeCloseTo(2);
    fireEvent.touchEnd(canvas, { touches: touches([100, 100]) });
    const before = canvas.style.transform;
    fireEvent.touchMove(canvas, { touches: touches([130, 130]) });
    expect(canvas.style.transform).toBe(before);
    fireEvent.touchStart(canvas, { touches: touches([100, 100]) });
    fireEvent.touchMove(canvas, { touches: touches([120, 110]) });
    expect(canvas.style.transform).toBe(`scale(2) translate(${20 / 2}px, ${10 / 2}px)`);
  });

  it("holds a pinch at scale 20", () => {
    const { canvas } = mount();
    fireEvent.touchStart(canvas, { touches: touches([0, 0], [1, 0]) });
    fireEvent.touchMove(canvas, { touches: touches([0, 0], [100, 0]) });
    expect(scaleOf(canvas)).toBe(20);
  });

  it("keeps the transform across a change of mode and applies it only in transform mode", () => {
    const { canvas, rerender } = mount();
    fireEvent.wheel(canvas, { deltaY: -1, clientX: 0, clientY: 0 });
    rerender(<OmniDrawCanvas json={probe} interactive={false} />);
    expect(canvas.style.transform).toBe("");
    rerender(<OmniDrawCanvas json={probe} interactive="transform" />);
    expect(scaleOf(canvas)).toBeCloseTo(1.1);
  });
});

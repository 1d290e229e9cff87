import { describe, expect, it } from "vitest";
import { DEFAULT_VIEWPORT, panViewport, zoomTransform, zoomViewport } from "./canvasGestures";
import type { Transform } from "./canvasGestures";

describe("zoomViewport", () => {
  it("turns the default ranges into ±8.96 and ±6.72 for a wheel-down at world (0, 0)", () => {
    const next = zoomViewport(DEFAULT_VIEWPORT, 600, 400, 300, 200, true);
    expect(next.xRange[0]).toBeCloseTo(-8.96);
    expect(next.xRange[1]).toBeCloseTo(8.96);
    expect(next.yRange[0]).toBeCloseTo(-6.72);
    expect(next.yRange[1]).toBeCloseTo(6.72);
    expect(next.marginLeft).toBe(30);
  });

  it("keeps xmin for a wheel-up with the pointer at the left margin", () => {
    const next = zoomViewport(DEFAULT_VIEWPORT, 600, 400, 30, 200, false);
    expect(next.xRange[0]).toBeCloseTo(-8);
    expect(next.xRange[1]).toBeCloseTo(-8 + 16 / 1.12);
  });

  it("leaves a viewport without span alone", () => {
    const flat = { ...DEFAULT_VIEWPORT, xRange: [1, 1] as [number, number] };
    expect(zoomViewport(flat, 600, 400, 300, 200, true)).toBe(flat);
    expect(panViewport(flat, 600, 400, 10, 10)).toBe(flat);
  });
});

describe("zoomTransform", () => {
  // Where a point of the canvas lands on screen, relative to the un-panned canvas.
  const screenOf = (t: Transform, p: number) => t.scale * p + t.tx;

  it("keeps the point under the pointer in place, also after a pan", () => {
    let t: Transform = { scale: 1, tx: 120, ty: -40 };
    const pointer = 250;
    const canvasPoint = (pointer - t.tx) / t.scale;
    for (const out of [false, false, true, false]) {
      t = zoomTransform(t, pointer, pointer, out);
      expect(screenOf(t, canvasPoint)).toBeCloseTo(pointer);
    }
  });

  it("stops at 20 and at 0.1", () => {
    let t: Transform = { scale: 1, tx: 0, ty: 0 };
    for (let i = 0; i < 60; i++) t = zoomTransform(t, 10, 10, false);
    expect(t.scale).toBe(20);
    const held = zoomTransform(t, 10, 10, false);
    expect(held).toEqual(t);
    for (let i = 0; i < 80; i++) t = zoomTransform(t, 10, 10, true);
    expect(t.scale).toBe(0.1);
  });
});

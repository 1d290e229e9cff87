import { describe, expect, it } from "vitest";
import { drawnBox, fitTransform, paperChannels } from "./contentFit";

const PAPER: [number, number, number] = [251, 250, 247];

// A sheet of paper with ink on the given rectangles.
function sheet(width: number, height: number, inked: { x: number; y: number; w: number; h: number }[]): Uint8ClampedArray {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) data.set([...PAPER, 255], i * 4);
  for (const r of inked) for (let y = r.y; y < r.y + r.h; y++) for (let x = r.x; x < r.x + r.w; x++) data.set([30, 30, 30, 255], (y * width + x) * 4);
  return data;
}

describe("fitting a drawing to its canvas", () => {
  it("finds the box of the ink, and nothing on a blank sheet", () => {
    expect(drawnBox(sheet(100, 80, []), 100, 80, PAPER, 1)).toBeNull();
    expect(drawnBox(sheet(100, 80, [{ x: 10, y: 5, w: 20, h: 10 }, { x: 40, y: 30, w: 2, h: 2 }]), 100, 80, PAPER, 1)).toEqual({ x0: 10, y0: 5, x1: 41, y1: 31 });
    // Faint anti-aliasing near the paper colour is not ink.
    const faint = sheet(10, 10, []);
    faint.set([240, 240, 240, 255], 0);
    expect(drawnBox(faint, 10, 10, PAPER, 1)).toBeNull();
  });

  it("enlarges a small drawing in the top-left corner to fill the canvas, centred", () => {
    const fit = fitTransform({ x0: 0, y0: 0, x1: 400, y1: 300 }, 1600, 1000, 20, 3);
    // The height would allow (1000 - 40) / 300 = 3.2; three times is the most asked for.
    expect(fit.scale).toBe(3);
    const drawnWidth = 400 * fit.scale;
    const drawnHeight = 300 * fit.scale;
    expect(fit.tx).toBeCloseTo((1600 - drawnWidth) / 2);
    expect(fit.ty).toBeCloseTo((1000 - drawnHeight) / 2);
  });

  it("keeps the centre of a box that does not start at the corner", () => {
    const box = { x0: 100, y0: 50, x1: 300, y1: 150 };
    const fit = fitTransform(box, 800, 600, 0, 10);
    const centre = (v: number, t: number) => v * fit.scale + t;
    expect(centre((box.x0 + box.x1) / 2, fit.tx)).toBeCloseTo(400);
    expect(centre((box.y0 + box.y1) / 2, fit.ty)).toBeCloseTo(300);
    expect(fit.scale).toBeCloseTo(4);
  });

  it.each([
    ["nothing drawn", null],
    ["a drawing that already fills the canvas", { x0: 10, y0: 10, x1: 790, y1: 590 }],
  ])("leaves %s as it is", (_name, box) => {
    expect(fitTransform(box, 800, 600)).toEqual({ scale: 1, tx: 0, ty: 0 });
  });

  it("enlarges at most twice unless told otherwise", () => {
    expect(fitTransform({ x0: 0, y0: 0, x1: 10, y1: 10 }, 800, 600).scale).toBe(2);
  });

  it("reads the paper colour", () => {
    expect(paperChannels("#fbfaf7")).toEqual(PAPER);
  });
});

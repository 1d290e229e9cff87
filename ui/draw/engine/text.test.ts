import { describe, expect, it } from "vitest";
import { drawText, fontString, parseScriptRuns, substituteSymbols } from "./core";
import type { DrawingContext } from "./core";
import { RecordingContext, textWidth } from "./testing/recordingContext";

const drawn = (text: string, x = 100, y = 50, options = {}) => {
  const ctx = new RecordingContext();
  const width = drawText(ctx as unknown as DrawingContext, text, x, y, options);
  return { ctx, width, runs: ctx.texts() };
};

describe("substituteSymbols", () => {
  it.each([
    ["alpha->beta", "α→β"],
    ["alphabet", "alphabet"],
    ["x_alpha", "x_alpha"],
    ["Delta t >= 0, omega != pi", "Δ t ≥ 0, ω ≠ π"],
    ["delta", "delta"],
    ["2*3 ~ 6 <= infinity", "2·3 ≈ 6 ≤ ∞"],
    ["sqrt(2) theta gamma Omega", "√(2) θ γ Ω"],
    ["a<=>b", "a≤>b"],
  ])("%s becomes %s", (input, output) => {
    expect(substituteSymbols(input)).toBe(output);
  });
});

describe("parseScriptRuns", () => {
  it.each([
    ["F_{net} = ma", [["F", "normal"], ["net", "sub"], [" = ma", "normal"]]],
    ["x^2+y^2", [["x", "normal"], ["2", "sup"], ["+y", "normal"], ["2", "sup"]]],
    ["a^^b", [["a^b", "normal"]]],
    ["a__b", [["a_b", "normal"]]],
    ["x^", [["x^", "normal"]]],
    ["SO_4^{2-}", [["SO", "normal"], ["4", "sub"], ["2-", "sup"]]],
    ["e^{x", [["e", "normal"], ["x", "sup"]]],
    ["a^{}b", [["a", "normal"], ["b", "normal"]]],
    ["x^{a_b}", [["x", "normal"], ["a_b", "sup"]]],
  ])("splits %s", (text, runs) => {
    expect(parseScriptRuns(text).map((run) => [run.text, run.level])).toEqual(runs);
  });
});

describe("drawText", () => {
  it("draws a subscript at 0.7 of the size, lowered by a quarter of it", () => {
    const { runs } = drawn("F_{net} = ma");
    expect(runs.map((r) => [r.text, r.fontSize, r.y])).toEqual([
      ["F", 14, 50],
      ["net", 10, 54],
      [" = ma", 14, 50],
    ]);
    // Each run starts where the one before ended.
    expect(runs[1].x).toBeCloseTo(100 + textWidth("F", fontString(14)));
    expect(runs[2].x).toBeCloseTo(runs[1].x + textWidth("net", fontString(10)));
  });

  it("raises a superscript by 0.4 of the size", () => {
    const { runs } = drawn("x^2", 0, 100, { fontSize: 14 });
    expect(runs.map((r) => [r.text, r.fontSize, r.y])).toEqual([
      ["x", 14, 100],
      ["2", 10, 94],
    ]);
  });

  it.each([
    ["left", 0],
    ["center", 0.5],
    ["right", 1],
  ] as const)("aligns %s over the whole run sequence, scripts included", (align, share) => {
    const { runs, width } = drawn("v_0 t", 200, 0, { align });
    expect(width).toBeCloseTo(textWidth("v", fontString(14)) + textWidth("0", fontString(10)) + textWidth(" t", fontString(14)));
    expect(runs[0].x).toBeCloseTo(200 - share * width);
    expect(runs.every((r) => r.align === "left" && r.baseline === "alphabetic")).toBe(true);
  });

  it.each([
    ["top", 20 + 0.8 * 20],
    ["middle", 20 + 0.3 * 20],
    ["bottom", 20 - 0.2 * 20],
    ["alphabetic", 20],
  ] as const)("puts the %s baseline where it computes it", (baseline, y) => {
    expect(drawn("A", 0, 20, { baseline, fontSize: 20 }).runs[0].y).toBeCloseTo(y);
  });

  it("prints the symbols and keeps colour, style and state to itself", () => {
    const { runs, ctx } = drawn("alpha->beta", 0, 0, { color: "#ff0000", italic: true, bold: true, fontSize: 20 });
    expect(runs).toHaveLength(1);
    expect(runs[0]).toMatchObject({ text: "α→β", color: "#ff0000", font: fontString(20, true, true) });
    expect(runs[0].font.startsWith("italic bold 20px -apple-system")).toBe(true);
    expect(ctx.depth).toBe(0);
    expect(ctx.fillStyle).toBe("#000000");
  });

  it.each([
    ["empty text", "", {}],
    ["a size that is not a number", "abc", { fontSize: Number.NaN }],
    ["a negative size", "abc", { fontSize: -3 }],
  ])("copes with %s", (_label, text, options) => {
    const { ctx, runs } = drawn(text, 0, 0, options);
    expect(ctx.depth).toBe(0);
    expect(runs.every((r) => r.fontSize === 14 || r.fontSize === 10)).toBe(true);
  });
});

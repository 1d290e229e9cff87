// The label checks read texts where they land on the area, so a kind that
// scales its drawing to fit is judged by what the student sees.
import { describe, expect, it } from "vitest";
import { RecordingContext, textWidth } from "./recordingContext";
import { overlappingTexts, textBoxes, textsOutside } from "./readers";

const FONT = "20px sans-serif";

function drawn(place: (ctx: RecordingContext) => void): RecordingContext {
  const ctx = new RecordingContext({ width: 200, height: 100 });
  ctx.font = FONT;
  place(ctx);
  return ctx;
}

describe("text boxes on the area", () => {
  it("moves and scales a text's box with the transform it was drawn under", () => {
    const ctx = drawn((c) => {
      c.translate(10, 20);
      c.scale(0.5, 0.5);
      c.fillText("AB", 40, 40);
    });
    const w = textWidth("AB", FONT);
    expect(textBoxes(ctx)).toEqual([{ text: "AB", x: 30, y: 32, w: w / 2, h: 10 }]);
  });

  it("boxes a turned text by its turned corners", () => {
    const ctx = drawn((c) => {
      c.translate(50, 50);
      c.rotate(-Math.PI / 2);
      c.fillText("AB", 0, 0);
    });
    const [box] = textBoxes(ctx);
    const w = textWidth("AB", FONT);
    expect(box.x).toBeCloseTo(34);
    expect(box.w).toBeCloseTo(20);
    expect(box.y).toBeCloseTo(50 - w);
    expect(box.h).toBeCloseTo(w);
  });

  it("finds texts that overlap or leave the area only once moved and scaled", () => {
    const ctx = drawn((c) => {
      c.fillText("AB", 0, 30);
      c.save();
      c.translate(0, -55);
      c.fillText("CD", 0, 90);
      c.restore();
      c.scale(3, 1);
      c.fillText("EF", 60, 90);
    });
    // Unmoved, CD would stand 60 px below AB and EF would end well inside the area.
    expect(overlappingTexts(ctx)).toEqual([["AB", "CD"]]);
    expect(textsOutside(ctx, 200, 100)).toEqual(["EF"]);
  });
});

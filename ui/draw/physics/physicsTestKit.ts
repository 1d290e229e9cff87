// Readers for tests of the physics kinds: where texts were placed and which
// strokes and fills were drawn, from a RecordingContext.
import { renderRecorded } from "../engine/testing/renderRecorded";
import { textWidth } from "../engine/testing/recordingContext";
import type { DrawCall, DrawnText, RecordingContext } from "../engine/testing/recordingContext";

export const render = (kind: string, config: unknown, width = 800, height = 600) => renderRecorded({ kind, config }, { width, height });

export const texts = (ctx: RecordingContext) => ctx.texts().map((t) => t.text);

/** Where a text was placed: drawText draws left-aligned on the alphabetic baseline, so undo that for centred and middle-aligned texts. */
export const placed = (t: DrawnText | undefined) =>
  t && {
    text: t.text,
    x: t.x,
    y: t.y,
    centreX: t.x + textWidth(t.text, t.font) / 2,
    rightX: t.x + textWidth(t.text, t.font),
    middleY: t.y - 0.3 * t.fontSize,
    fontSize: t.fontSize,
    color: t.color,
  };

export const findText = (ctx: RecordingContext, text: string) => placed(ctx.texts().find((t) => t.text === text));

/** The points a path visits (moveTo, lineTo and curve ends), in order. */
export const pathPoints = (call: DrawCall): [number, number][] =>
  (call.path ?? []).filter((c) => c.op !== "closePath" && c.op !== "arc").map((c) => [c.args[c.args.length - 2], c.args[c.args.length - 1]]);

/** Strokes (or fills) drawn in a colour. */
export const paintsIn = (ctx: RecordingContext, op: "fill" | "stroke", colour: string) =>
  ctx.paints(op).filter((p) => (op === "fill" ? p.state.fillStyle : p.state.strokeStyle) === colour);

/** Every arc drawn as centre and radius with the call that drew it. */
export const arcsOf = (ctx: RecordingContext) =>
  ctx.paints().flatMap((paint) => (paint.path ?? []).filter((c) => c.op === "arc").map((c) => ({ x: c.args[0], y: c.args[1], r: c.args[2], paint })));

export const close = (a: readonly number[], b: readonly number[], digits = 6) => {
  if (a.length !== b.length) return false;
  return a.every((v, i) => Math.abs(v - b[i]) < 10 ** -digits);
};

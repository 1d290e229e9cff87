// Where a text was meant to stand. drawText draws every text left-aligned on
// its alphabetic baseline, so tests undo that to compare against the centred
// and middle positions that renderers ask for.
import { textWidth } from "./recordingContext";
import type { DrawnText, RecordingContext } from "./recordingContext";

export interface PlacedText {
  text: string;
  centreX: number;
  rightX: number;
  /** The y a text drawn with baseline "middle" was asked for. */
  middleY: number;
  fontSize: number;
  color: string | object;
}

export function placed(t: DrawnText): PlacedText;
export function placed(t: DrawnText | undefined): PlacedText | undefined;
export function placed(t: DrawnText | undefined): PlacedText | undefined {
  if (t === undefined) return undefined;
  const width = textWidth(t.text, t.font);
  return { text: t.text, centreX: t.x + width / 2, rightX: t.x + width, middleY: t.y - 0.3 * t.fontSize, fontSize: t.fontSize, color: t.color };
}

/** The first drawn text equal to `text`, placed. */
export function findText(ctx: RecordingContext, text: string): PlacedText | undefined {
  return placed(ctx.texts().find((t) => t.text === text));
}

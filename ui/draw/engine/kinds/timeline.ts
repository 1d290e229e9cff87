// "diagram:timeline": events along an arrowed axis, alternating sides.
import { asList, asRecord, asText, drawArrow, drawCentredNotice, drawCircle, drawHeading, drawLine, drawText, field, PALETTE } from "../core";
import type { DrawingContext, RenderContext, TextAlign, TextBaseline } from "../core";

const MARKERS = [PALETTE.red, PALETTE.blue, PALETTE.green, PALETTE.purple, "#ea580c", "#0891b2", "#db2777", "#4f46e5"];
const AXIS = { color: "#374151", width: 2 };
const STEM = { color: "#374151", width: 1.2 };

interface TimelineEvent {
  date: string;
  label: string;
  description: string;
}

/** Where event i of n stands between `from` and `to`; a single event stands in the middle. */
const spreadAt = (i: number, n: number, from: number, to: number) => (n === 1 ? (from + to) / 2 : from + (i * (to - from)) / (n - 1));

function eventTexts(ctx: DrawingContext, event: TimelineEvent, x: number, ys: [number, number, number], align: TextAlign, baselines: [TextBaseline, TextBaseline, TextBaseline]): void {
  drawText(ctx, event.date, x, ys[0], { fontSize: 13, bold: true, color: "#b91c1c", align, baseline: baselines[0] });
  drawText(ctx, event.label, x, ys[1], { fontSize: 14, bold: true, color: PALETTE.ink, align, baseline: baselines[1] });
  if (event.description) drawText(ctx, event.description, x, ys[2], { fontSize: 12, color: "#4b5563", align, baseline: baselines[2] });
}

function marker(ctx: DrawingContext, x: number, y: number, i: number): void {
  drawCircle(ctx, [x, y], 7, { fill: MARKERS[i % MARKERS.length], stroke: "#7f1d1d", width: 1.5 });
}

/** The events that are objects, in their order. */
function readEvents(value: unknown): TimelineEvent[] {
  return asList(value)
    .filter((item) => asRecord(item) !== undefined)
    .map((item) => ({ date: asText(field(item, "date")), label: asText(field(item, "label")), description: asText(field(item, "description")) }));
}

export function renderTimeline(config: unknown, context: RenderContext): void {
  const { ctx, width, height } = context;
  const record = asRecord(config) ?? {};
  const events = readEvents(field(record, "events"));
  if (events.length === 0) {
    drawCentredNotice(context, "时间轴为空");
    return;
  }
  const title = asText(field(record, "title"));
  const t = title ? 44 : 0;
  if (asText(field(record, "orientation"), "horizontal") === "horizontal") {
    const axisY = 70 + t + (height - 70 - t) / 2;
    drawLine(ctx, [70, axisY], [width - 82, axisY], AXIS);
    drawArrow(ctx, [width - 94, axisY], [width - 70, axisY], { ...AXIS, headSize: 10 });
    events.forEach((event, i) => {
      const x = spreadAt(i, events.length, 70, width - 70);
      const side = i % 2 === 0 ? -1 : 1;
      marker(ctx, x, axisY, i);
      drawLine(ctx, [x, axisY], [x, axisY + side * 40], STEM);
      const first = axisY + side * 48;
      const baseline: TextBaseline = side < 0 ? "bottom" : "top";
      eventTexts(ctx, event, x, [first, first + side * 18, first + side * 36], "center", [baseline, baseline, baseline]);
    });
  } else {
    const x = width / 2;
    const top = 70 + t;
    drawLine(ctx, [x, top], [x, height - 82], AXIS);
    drawArrow(ctx, [x, height - 94], [x, height - 70], { ...AXIS, headSize: 10 });
    events.forEach((event, i) => {
      const y = spreadAt(i, events.length, top, height - 70);
      const side = i % 2 === 0 ? -1 : 1;
      marker(ctx, x, y, i);
      drawLine(ctx, [x, y], [x + side * 40, y], STEM);
      const textX = x + side * 48;
      eventTexts(ctx, event, textX, [y - 9, y + 2, y + 20], side < 0 ? "right" : "left", ["bottom", "top", "top"]);
    });
  }
  drawHeading(context, title, 41);
}

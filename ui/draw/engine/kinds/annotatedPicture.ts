// "image:diagram": a picture placeholder with markers and callout tags. The
// background names a picture but is never loaded: only whether it is given
// changes the placeholder.
import { asColour, asList, asPoint, asText, drawCircle, drawPolygon, drawRect, drawText, field, fontString, PALETTE, withState } from "../core";
import type { DrawingContext, Point } from "../core";
import { imageRenderer } from "./imageFrame";

const MARKER_COLOURS = ["#ef4444", "#22c55e", "#f59e0b", "#a855f7", "#f97316", "#3b82f6"];
const FRAME = "#1e3a8a";

function drawMarker(ctx: DrawingContext, marker: string, [x, y]: Point, colour: string): void {
  if (marker === "circle") {
    drawCircle(ctx, [x, y], 8, { fill: colour, stroke: PALETTE.ink, width: 1.5 });
  } else if (marker === "box") {
    drawRect(ctx, x - 8, y - 8, 16, 16, { fill: colour, stroke: PALETTE.ink, width: 1.5 });
  } else {
    drawPolygon(ctx, [[x, y], [x - 8, y - 12], [x + 8, y - 12]], { fill: colour, stroke: PALETTE.ink, width: 1 });
  }
}

function drawTag(ctx: DrawingContext, text: string, [x, y]: Point, colour: string): void {
  const centreY = y - 30;
  withState(ctx, () => {
    ctx.font = fontString(13);
    const w = ctx.measureText(text).width + 12;
    ctx.beginPath();
    ctx.roundRect(x - w / 2, centreY - 10, w, 20, 4);
    ctx.fillStyle = colour;
    ctx.fill();
    ctx.strokeStyle = PALETTE.ink;
    ctx.lineWidth = 1;
    ctx.stroke();
  });
  drawText(ctx, text, x, centreY, { fontSize: 13, color: "#ffffff", align: "center", baseline: "middle" });
}

interface Annotation {
  /** Where the mark stands, as fractions of the picture's width and height. */
  position: Point;
  colour: string;
  marker: string;
  text: string;
}

/** The annotations with a position; each takes the marker colour of its place in the list, skipped entries included, unless it names one. */
function readAnnotations(value: unknown): Annotation[] {
  return asList(value).flatMap((annotation, i) => {
    const position = asPoint(field(annotation, "position"));
    if (!position) return [];
    const colour = asColour(field(annotation, "color"), MARKER_COLOURS[i % MARKER_COLOURS.length]);
    return [{ position, colour, marker: asText(field(annotation, "marker"), "arrow"), text: asText(field(annotation, "text")) }];
  });
}

export const renderAnnotatedPicture = imageRenderer("标注配置为空", (config, { ctx, width, height }) => {
  const title = asText(field(config, "title"));
  const t = title ? 36 : 0;
  const area = { x: 30, y: 30 + t, w: width - 60, h: height - 60 - t };
  const background = field(config, "background");
  if (typeof background === "string" && background !== "") {
    drawRect(ctx, area.x, area.y, area.w, area.h, { fill: "#60a5fa", stroke: FRAME, width: 2 });
    drawText(ctx, "图片", area.x + area.w / 2, area.y + area.h / 2, { fontSize: 20, bold: true, color: FRAME, align: "center", baseline: "middle" });
  } else {
    drawRect(ctx, area.x, area.y, area.w, area.h, { fill: "#e0e7ff", stroke: FRAME, width: 1.5 });
  }
  for (const { position, colour, marker, text } of readAnnotations(field(config, "annotations"))) {
    const point: Point = [area.x + position[0] * area.w, area.y + position[1] * area.h];
    drawMarker(ctx, marker, point, colour);
    drawTag(ctx, text, point, colour);
  }
  if (title) drawText(ctx, title, width / 2, 44, { fontSize: 16, bold: true, color: FRAME, align: "center", baseline: "middle" });
});

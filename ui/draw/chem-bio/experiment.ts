// bio:experiment — a microscope's field of view or a row of reagent tubes,
// with an optional box of observations under either. Plant epidermis (an
// onion's) is drawn as the long, walled cells it is; each tube holds its
// reagent's own colour.
import { asBoolean, asList, asText, drawArrow, drawCircle, drawEllipse, drawLine, drawMessageLines, drawRect, drawText, drawTitle, field, finiteNumber, PALETTE, withState } from "../engine/core";
import type { DrawingContext, RenderContext } from "../engine/core";

/** The colour of each reagent as it is poured, found by a name it contains; the first match counts. */
const REAGENT_COLOURS: [RegExp, string][] = [
  [/碘/, "#b45309"],
  [/双缩脲/, "#60a5fa"],
  [/斐林/, "#2563eb"],
  [/苏丹\s*(?:Ⅳ|IV|4)/, "#b91c1c"],
  [/苏丹/, "#dc2626"],
  [/溴麝香草酚蓝/, "#2563eb"],
  [/重铬酸钾/, "#f97316"],
  [/甲基绿/, "#16a34a"],
  [/吡罗红/, "#e11d48"],
  [/龙胆紫/, "#6d28d9"],
  [/醋酸洋红|洋红/, "#be185d"],
  [/健那绿/, "#0d9488"],
  [/石蕊/, "#7c3aed"],
  [/硫酸铜|CuSO/, "#38bdf8"],
  [/酚酞|石灰水|盐水|蒸馏水|清水|水/, "#e0f2fe"],
];
/** A reagent the table does not know keeps a neutral liquid rather than a colour it may not have. */
const UNKNOWN_REAGENT = "#e5e7eb";

export function reagentColour(name: string): string {
  return REAGENT_COLOURS.find(([pattern]) => pattern.test(name))?.[1] ?? UNKNOWN_REAGENT;
}

/** Specimens of plant epidermis, whose cells are long boxes with walls. */
const PLANT_EPIDERMIS = /洋葱|鳞片叶|植物.*表皮|叶.*表皮/;
const DEFAULT_REAGENTS = ["试剂A", "试剂B", "试剂C"];
/** Cells per row and column of the field; more would be too small to see. */
const MAX_FIELD_CELLS = 40;
const MAX_REAGENTS = 100;
const MAX_OBSERVATIONS = 100;

const isText = (value: unknown): value is string => typeof value === "string";

function drawObservations(ctx: DrawingContext, width: number, height: number, observations: readonly string[]): void {
  if (observations.length === 0) return;
  const boxHeight = Math.min(120, 24 + 20 * observations.length);
  const top = height - boxHeight - 10;
  drawRect(ctx, 24, top, width - 48, boxHeight, { stroke: PALETTE.ink, fill: "#fef3c7", width: 1.5 });
  drawText(ctx, "观察记录:", 34, top + 18, { fontSize: 12, bold: true, color: PALETTE.ink });
  observations.forEach((text, i) => {
    drawText(ctx, `${i + 1}. ${text}`, 34, top + 38 + 20 * i, { fontSize: 11, color: PALETTE.ink, baseline: "middle" });
  });
}

/**
 * Plant epidermis: rows of long cells (three times as long as high) laid like
 * bricks, each row shifted half a cell, every cell wholly inside the field,
 * each with its nucleus near one end.
 */
function drawEpidermis(ctx: DrawingContext, cx: number, cy: number, R: number, r: number): void {
  const [w, h] = [3.2 * r, 1.1 * r];
  const rows = Math.floor((2 * R) / h);
  for (let row = 0; row < rows; row++) {
    const top = cy - (rows * h) / 2 + row * h;
    const shift = row % 2 === 0 ? 0 : w / 2;
    const columns = Math.ceil((2 * R) / w) + 1;
    for (let column = -1; column < columns; column++) {
      const left = cx - R + shift + column * w;
      const corners = [[left, top], [left + w, top], [left, top + h], [left + w, top + h]];
      if (corners.some(([x, y]) => Math.hypot(x - cx, y - cy) > R - 2)) continue;
      drawRect(ctx, left, top, w, h, { stroke: PALETTE.green, fill: "#dcfce7", width: 1.5 });
      drawCircle(ctx, [left + 0.25 * w, top + h / 2], 0.22 * h, { fill: PALETTE.red });
    }
  }
}

function drawMicroscope(ctx: DrawingContext, width: number, height: number, specimen: string, magnification: number, labels: boolean): void {
  const cx = width / 2;
  const cy = height / 2 + 10;
  const R = Math.max(0, 0.32 * Math.min(width, height));
  drawCircle(ctx, [cx, cy], R, { stroke: PALETTE.ink, fill: "#fef9e7", width: 3 });
  const r = Math.min(28, 0.16 * R);
  if (r > 0 && PLANT_EPIDERMIS.test(specimen)) drawEpidermis(ctx, cx, cy, R, r);
  else if (r > 0) {
    const pitch = 2.4 * r;
    const k = Math.min(MAX_FIELD_CELLS, Math.floor((1.6 * R) / pitch));
    const first = -((k - 1) / 2) * pitch;
    for (let row = 0; row < k; row++) {
      for (let column = 0; column < k; column++) {
        const x = cx + first + column * pitch;
        const y = cy + first + row * pitch;
        if (Math.hypot(x - cx, y - cy) > R - r) continue;
        drawEllipse(ctx, [x, y], r, 0.85 * r, 0, PALETTE.green, "#dcfce7", 1.5);
        drawCircle(ctx, [x + 0.2 * r, y - 0.1 * r], 0.3 * r, { fill: PALETTE.red });
      }
    }
  }
  drawText(ctx, `${magnification}x`, cx + R - 30, cy + R - 10, { fontSize: 16, bold: true, color: PALETTE.violet, align: "right", baseline: "bottom" });
  if (labels) drawText(ctx, `标本: ${specimen}`, cx - R + 10, cy - R + 20, { fontSize: 12, bold: true, color: PALETTE.ink, baseline: "middle" });
  drawTitle(ctx, "显微镜观察");
}

/** The tube's outline: down the left side, round the bottom, up the right side, closed across the top. */
function traceTube(ctx: DrawingContext, x: number): void {
  ctx.beginPath();
  ctx.moveTo(x, 70);
  ctx.lineTo(x, 165);
  ctx.arc(x + 25, 165, 25, Math.PI, 0, true);
  ctx.lineTo(x + 50, 70);
  ctx.closePath();
}

function drawTube(ctx: DrawingContext, x: number, colour: string): void {
  withState(ctx, () => {
    traceTube(ctx, x);
    ctx.fillStyle = "#fde68a";
    ctx.fill();
    withState(ctx, () => {
      ctx.clip();
      ctx.fillStyle = colour;
      ctx.fillRect(x, 124, 50, 66);
    });
    traceTube(ctx, x);
    ctx.strokeStyle = PALETTE.ink;
    ctx.lineWidth = 2;
    ctx.setLineDash([]);
    ctx.stroke();
  });
  drawLine(ctx, [x, 124], [x + 50, 124], { color: PALETTE.ink, width: 1 });
}

function drawTubes(ctx: DrawingContext, width: number, reagents: readonly string[], labels: boolean): void {
  const count = reagents.length;
  const x0 = (width - (count * 50 + (count - 1) * 30)) / 2;
  reagents.forEach((name, i) => {
    const x = x0 + 80 * i;
    drawTube(ctx, x, reagentColour(name));
    if (labels) drawText(ctx, name, x + 25, 206, { fontSize: 11, bold: true, color: PALETTE.ink, align: "center" });
  });
  const from = x0 + 55;
  const to = x0 + count * 50 + (count - 1) * 30 - 55;
  if (count >= 2 && to > from) {
    drawArrow(ctx, [from, 130], [to, 130], { color: "#ea580c", width: 2.5 });
    drawText(ctx, "反应", (from + to) / 2, 118, { fontSize: 12, bold: true, color: "#ea580c", align: "center" });
  }
  drawTitle(ctx, "生化实验");
}

/** A text field, its default when absent or null, or undefined when it holds something else. */
function textField(config: unknown, name: string, fallback: string): string | undefined {
  const value = field(config, name) ?? fallback;
  return isText(value) ? asText(value, "", 200) : undefined;
}

/** A list of texts, its default when absent or null, or undefined when it is no list or holds something other than text. */
function textListField(config: unknown, name: string, fallback: readonly string[], max: number): readonly string[] | undefined {
  const value = field(config, name) ?? fallback;
  if (!Array.isArray(value)) return undefined;
  const list = asList(value, max);
  return list.every(isText) ? list.map((text) => asText(text, "", 200)) : undefined;
}

export function renderExperiment(config: unknown, { ctx, width, height }: RenderContext): void {
  const microscopy = (field(config, "type") ?? "microscopy") === "microscopy";
  const labels = asBoolean(field(config, "labels"), true);
  const fail = (problem: string) => drawMessageLines(ctx, width, height, ["⚠ 渲染失败", problem]);
  const observations = asList(field(config, "observations"), MAX_OBSERVATIONS).map((entry) => asText(entry, "", 500)).filter((text) => text !== "");
  if (microscopy) {
    const specimen = textField(config, "specimen", "洋葱表皮细胞");
    if (specimen === undefined) return fail("specimen（标本）必须是文本");
    drawMicroscope(ctx, width, height, specimen, finiteNumber(field(config, "magnification"), 100), labels);
  } else {
    const reagents = textListField(config, "reagents", DEFAULT_REAGENTS, MAX_REAGENTS);
    if (reagents === undefined) return fail("reagents（试剂）必须是文本的列表");
    drawTubes(ctx, width, reagents, labels);
  }
  drawObservations(ctx, width, height, observations);
}

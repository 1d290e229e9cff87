// bio:ecology — a food chain, a food web, an energy pyramid, or the carbon,
// nitrogen or water cycle.
import { asBoolean, asList, asRecord, asText, boxExit, clampCount, drawArrow, drawCircle, drawCurve, drawFootnote, drawInsetNotice, drawMessageLines, drawPolygon, drawText, drawTitle, field, fontString, MAX_LIST_ITEMS, NOTICE, PALETTE, plainTextWidth, tableEntry, traceRoundedRect, withState } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";

export interface Organism {
  name: string;
  role: string;
  level: number;
}

const ROLE_COLOURS: Record<string, string> = { producer: PALETTE.green, consumer: PALETTE.red, decomposer: PALETTE.violet };

const organism = (name: string, role: string, level: number): Organism => ({ name, role, level });

const DEFAULT_CHAIN: readonly Organism[] = [organism("草", "producer", 0), organism("兔", "consumer", 1), organism("狐", "consumer", 2), organism("狼", "consumer", 3)];

const DEFAULT_WEB: readonly Organism[] = [
  organism("草", "producer", 0),
  organism("树", "producer", 0),
  organism("兔", "consumer", 1),
  organism("鹿", "consumer", 1),
  organism("狐", "consumer", 2),
  organism("狼", "consumer", 2),
  organism("鹰", "consumer", 3),
];

type Organisms = { ok: true; organisms: Organism[] } | { ok: false; problem: string };

/** The organism entries of a config; entries that are not objects are skipped, and every entry needs a text name. */
function readOrganisms(value: unknown, defaults: readonly Organism[]): Organisms {
  if (value === undefined) return { ok: true, organisms: [...defaults] };
  const organisms: Organism[] = [];
  for (const [index, entry] of asList(value).filter((e) => asRecord(e) !== undefined).entries()) {
    const name = field(entry, "name");
    if (typeof name !== "string") return { ok: false, problem: `第 ${index + 1} 个生物缺少 name` };
    organisms.push(organism(asText(name, "", 64), asText(field(entry, "role"), "", 64), clampCount(field(entry, "level"), 0, MAX_LIST_ITEMS, 0)));
  }
  return { ok: true, organisms };
}

function drawOrganismBox(ctx: DrawingContext, [x, y]: Point, w: number, h: number, { name, role }: Organism): void {
  withState(ctx, () => {
    traceRoundedRect(ctx, x - w / 2, y - h / 2, w, h, 8);
    ctx.fillStyle = tableEntry(ROLE_COLOURS, role) ?? PALETTE.red;
    ctx.fill();
    ctx.strokeStyle = PALETTE.ink;
    ctx.lineWidth = 2;
    ctx.setLineDash([]);
    ctx.stroke();
  });
  drawText(ctx, name, x, y, { fontSize: 13, bold: true, color: "#ffffff", align: "center", baseline: "middle" });
}

function drawFoodChain(ctx: DrawingContext, width: number, height: number, organisms: readonly Organism[], labels: boolean): void {
  const count = organisms.length;
  const d = Math.max(0, Math.min(90, (width - 80) / count - 30));
  const y = 50 + (height - 100) / 2;
  const first = (width - (count * d + (count - 1) * 40)) / 2 + d / 2;
  const centreX = (i: number) => first + i * (d + 40);
  organisms.forEach((o, i) => drawOrganismBox(ctx, [centreX(i), y], d, 40, o));
  for (let i = 0; i + 1 < count; i++) {
    const [from, to] = [centreX(i) + d / 2, centreX(i + 1) - d / 2];
    drawArrow(ctx, [from, y], [to, y], { color: PALETTE.ink, width: 2 });
    if (labels) drawText(ctx, "能量", (from + to) / 2, y - 14, { fontSize: 10, color: PALETTE.blue, align: "center" });
  }
  drawTitle(ctx, "食物链");
  if (labels) drawFootnote(ctx, height, "箭头方向: 能量流动方向 (被捕食者 → 捕食者)");
}

interface Flow {
  from: string;
  to: string;
  label: string;
}

/**
 * The default flows of a food web: every organism of level L feeds every
 * organism of level L + 1. Held to as many flows as a config may list.
 */
export function defaultFlows(organisms: readonly Organism[]): Flow[] {
  const flows: Flow[] = [];
  for (const from of organisms) {
    for (const to of organisms) {
      if (flows.length === MAX_LIST_ITEMS) return flows;
      if (to.level === from.level + 1) flows.push({ from: from.name, to: to.name, label: "" });
    }
  }
  return flows;
}

function readFlows(value: unknown, organisms: readonly Organism[]): Flow[] {
  if (!Array.isArray(value)) return defaultFlows(organisms);
  return asList(value).map((entry) => ({ from: asText(field(entry, "from"), "", 64), to: asText(field(entry, "to"), "", 64), label: asText(field(entry, "label"), "", 64) }));
}

/** Where each organism of a food web stands: one row per level from the top, each row's organisms spread evenly. */
export function foodWebPositions(organisms: readonly Organism[], width: number, height: number): Point[] {
  const levels = Math.max(0, ...organisms.map((o) => o.level)) + 1;
  const g = (height - 100) / levels;
  const rows = new Map<number, number[]>();
  organisms.forEach((o, i) => {
    const row = rows.get(o.level);
    if (row === undefined) rows.set(o.level, [i]);
    else row.push(i);
  });
  const positions: Point[] = organisms.map(() => [0, 0]);
  for (const [level, members] of rows) {
    members.forEach((member, i) => {
      positions[member] = [50 + ((width - 100) * (i + 0.5)) / members.length, 50 + level * g + g / 2];
    });
  }
  return positions;
}

const WEB_BOX: Point = [70, 36];
/** How far sideways a bent food-web arrow may reach for a way round the boxes in between, in the order tried. */
const BENDS = [0, 60, -60, 110, -110, 170, -170];

const quadraticAt = (a: Point, c: Point, b: Point, t: number): Point => [
  (1 - t) ** 2 * a[0] + 2 * (1 - t) * t * c[0] + t ** 2 * b[0],
  (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * c[1] + t ** 2 * b[1],
];

/** Whether a point lies inside a box of the web (4 px of margin around it). */
const insideBox = ([x, y]: Point, [bx, by]: Point) => Math.abs(x - bx) < WEB_BOX[0] / 2 + 4 && Math.abs(y - by) < WEB_BOX[1] / 2 + 4;

/**
 * The control point of the path from one organism to another: straight
 * (the midpoint) when no other organism's box lies on the way, else bent
 * sideways as little as clears them all; straight when nothing clears.
 */
export function webArrowControl(from: Point, to: Point, others: readonly Point[]): Point {
  const length = Math.hypot(to[0] - from[0], to[1] - from[1]) || 1;
  const normal: Point = [-(to[1] - from[1]) / length, (to[0] - from[0]) / length];
  const middle: Point = [(from[0] + to[0]) / 2, (from[1] + to[1]) / 2];
  for (const bend of BENDS) {
    const control: Point = [middle[0] + 2 * bend * normal[0], middle[1] + 2 * bend * normal[1]];
    const clear = Array.from({ length: 19 }, (_, k) => quadraticAt(from, control, to, (k + 1) / 20)).every((point) => others.every((box) => !insideBox(point, box)));
    if (clear) return control;
  }
  return middle;
}

function drawFoodWeb(ctx: DrawingContext, width: number, height: number, organisms: readonly Organism[], flowsValue: unknown, labels: boolean): void {
  const positions = foodWebPositions(organisms, width, height);
  const byName = new Map<string, Point>();
  organisms.forEach((o, i) => {
    if (!byName.has(o.name)) byName.set(o.name, positions[i]);
  });
  for (const flow of readFlows(flowsValue, organisms)) {
    const [from, to] = [byName.get(flow.from), byName.get(flow.to)];
    if (from === undefined || to === undefined || from === to) continue;
    // An arrow that would pass behind another organism bends round it, so that none is hidden.
    const others = positions.filter((p) => p !== from && p !== to);
    const control = webArrowControl(from, to, others);
    const start = boxExit(from, WEB_BOX[0] / 2, WEB_BOX[1] / 2, control);
    const end = boxExit(to, WEB_BOX[0] / 2, WEB_BOX[1] / 2, control);
    const straight = control[0] === (from[0] + to[0]) / 2 && control[1] === (from[1] + to[1]) / 2;
    if (straight) drawArrow(ctx, start, end, { color: PALETTE.ink, width: 1.5 });
    else {
      drawCurve(ctx, start, control, end, { color: PALETTE.ink, width: 1.5 });
      drawArrow(ctx, quadraticAt(start, control, end, 0.9), end, { color: PALETTE.ink, width: 1.5 });
    }
    if (labels && flow.label !== "") {
      const [lx, ly] = quadraticAt(start, control, end, 0.5);
      drawText(ctx, flow.label, lx, ly - 8, { fontSize: 10, color: PALETTE.blue, align: "center" });
    }
  }
  organisms.forEach((o, i) => drawOrganismBox(ctx, positions[i], 70, 36, o));
  drawTitle(ctx, "食物网");
  if (labels) drawFootnote(ctx, height, "绿色=生产者  红色=消费者  紫色=分解者");
}

const PYRAMID_BANDS: readonly { text: string; fill: string; level: number }[] = [
  { text: "顶级消费者", fill: PALETTE.violet, level: 3 },
  { text: "次级消费者", fill: PALETTE.red, level: 2 },
  { text: "初级消费者", fill: "#ea580c", level: 1 },
  { text: "生产者", fill: PALETTE.green, level: 0 },
];

function drawPyramid(ctx: DrawingContext, width: number, height: number, organisms: readonly Organism[], labels: boolean): void {
  const cx = width / 2;
  const apex = 70;
  const base = height - 50;
  const p = Math.max(0, Math.min((width - 80) / 2, (base - apex) * 1.2));
  const bandY = (g: number) => apex + ((base - apex) * g) / 4;
  PYRAMID_BANDS.forEach((band, g) => {
    const [top, bottom] = [bandY(g), bandY(g + 1)];
    const [upper, lower] = [(p * g) / 4, (p * (g + 1)) / 4];
    const corners: Point[] = [[cx - upper, top], [cx + upper, top], [cx + lower, bottom], [cx - lower, bottom]];
    drawPolygon(ctx, corners, { fill: band.fill, stroke: PALETTE.ink, width: 2 });
    const middle = (top + bottom) / 2;
    drawText(ctx, band.text, cx, middle, { fontSize: 13, bold: true, color: "#ffffff", align: "center", baseline: "middle" });
    const names = organisms.filter((o) => o.level === band.level).map((o) => o.name);
    if (names.length > 0) drawText(ctx, names.join("、"), cx, middle + 18, { fontSize: 11, color: "#fef3c7", align: "center", baseline: "middle" });
  });
  const arrowX = cx + p + 30;
  drawArrow(ctx, [arrowX, base], [arrowX, apex], { color: PALETTE.blue, width: 2 });
  if (labels) {
    // Right of the arrow, unless that runs off the canvas (as it does whenever the width bounds the
    // pyramid): then left of it.
    const middle = (base + apex) / 2;
    const textWidth = Math.max(...["能量", "减少"].map((text) => plainTextWidth(ctx, text, fontString(12, false, true))));
    const fits = arrowX + 12 + textWidth <= width;
    const options = { fontSize: 12, bold: true, color: PALETTE.blue, align: fits ? "left" : "right" } as const;
    drawText(ctx, "能量", fits ? arrowX + 12 : arrowX - 12, middle, options);
    drawText(ctx, "减少", fits ? arrowX + 12 : arrowX - 12, middle + 16, options);
  }
  drawTitle(ctx, "生态金字塔");
  if (labels) drawFootnote(ctx, height, "每级能量传递效率约 10% (能量逐级递减)");
}

/**
 * The carbon cycle as its reservoirs, each arrow named by the process that
 * moves the carbon on: CO₂ is fixed by photosynthesis, passes to animals by
 * feeding and to decomposers in remains, and returns to the air by
 * decomposition and by the respiration of plants and animals.
 */
export const CARBON_CYCLE = {
  stages: ["大气 CO₂", "植物", "动物", "分解者"],
  fills: [PALETTE.blue, PALETTE.green, PALETTE.red, PALETTE.violet],
  steps: ["光合作用", "摄食", "遗体、粪便", "分解作用"],
  /** Arrows across the ring: [from, to, process]. */
  returns: [
    [1, 0, "呼吸作用"],
    [2, 0, "呼吸作用"],
  ] as const,
};

const CYCLES: Record<string, { stages: readonly string[]; title: string }> = {
  nitrogen: { stages: ["大气 N₂", "固氮菌", "植物", "动物", "氨化菌", "硝化菌"], title: "氮循环" },
  water: { stages: ["海洋蒸发", "云 (水汽)", "降水", "地表径流", "地下水", "植物蒸腾"], title: "水循环" },
};

const STAGE_FILLS = [PALETTE.green, "#ea580c", PALETTE.green, PALETTE.red, PALETTE.violet, PALETTE.blue];

/** An arrow between two discs of radius 22, 4 px clear of both, with its process named beside its middle (on the side away from `away`). */
function drawProcessArrow(ctx: DrawingContext, from: Point, to: Point, process: string, away: Point, shift = 0): void {
  const length = Math.hypot(to[0] - from[0], to[1] - from[1]);
  if (length <= 52) return;
  const [ux, uy] = [(to[0] - from[0]) / length, (to[1] - from[1]) / length];
  const [nx, ny] = [-uy * shift, ux * shift];
  drawArrow(ctx, [from[0] + 26 * ux + nx, from[1] + 26 * uy + ny], [to[0] - 26 * ux + nx, to[1] - 26 * uy + ny], { color: PALETTE.blue, width: 2 });
  const middle: Point = [(from[0] + to[0]) / 2 + nx, (from[1] + to[1]) / 2 + ny];
  // The name stands 14 px off the arrow, on the side away from the given point.
  const side = (middle[0] - away[0]) * -uy + (middle[1] - away[1]) * ux >= 0 ? 1 : -1;
  const at: Point = [middle[0] - uy * 14 * side, middle[1] + ux * 14 * side];
  drawText(ctx, process, at[0], at[1], { fontSize: 11, bold: true, color: PALETTE.blue, align: Math.abs(uy) < 0.3 ? "center" : at[0] >= middle[0] ? "left" : "right", baseline: "middle" });
}

function drawCarbonCycle(ctx: DrawingContext, width: number, height: number, labels: boolean): void {
  const centre: Point = [width / 2, 50 + (height - 100) / 2];
  const radius = Math.max(0, 0.32 * Math.min(width, height - 100));
  const { stages, fills, steps, returns } = CARBON_CYCLE;
  const stageAt = (i: number): Point => {
    const angle = (2 * Math.PI * i) / stages.length - Math.PI / 2;
    return [centre[0] + radius * Math.cos(angle), centre[1] + radius * Math.sin(angle)];
  };
  stages.forEach((_, i) => drawProcessArrow(ctx, stageAt(i), stageAt((i + 1) % stages.length), steps[i], centre));
  // Plants' respiration runs inside photosynthesis, the other way, named on the inner side; animals' crosses the ring.
  for (const [from, to, process] of returns) {
    const inner = from === 1;
    const outside: Point = [2 * (stageAt(from)[0] + stageAt(to)[0]) / 2 - centre[0], 2 * (stageAt(from)[1] + stageAt(to)[1]) / 2 - centre[1]];
    drawProcessArrow(ctx, stageAt(from), stageAt(to), process, inner ? outside : centre, inner ? 14 : 0);
  }
  stages.forEach((stage, i) => {
    const at = stageAt(i);
    drawCircle(ctx, at, 22, { stroke: PALETTE.ink, fill: fills[i], width: 2 });
    drawText(ctx, stage, at[0], at[1], { fontSize: 10, bold: true, color: "#ffffff", align: "center", baseline: "middle" });
  });
  drawTitle(ctx, "碳循环");
  if (labels) drawFootnote(ctx, height, "箭头: 碳的流动方向，箭头旁为相应的生理过程");
}

function drawCycle(ctx: DrawingContext, width: number, height: number, cycleName: string, labels: boolean): void {
  if (cycleName === "carbon") {
    drawCarbonCycle(ctx, width, height, labels);
    return;
  }
  if (!Object.prototype.hasOwnProperty.call(CYCLES, cycleName)) {
    // Another cycle's stages under a general title would teach a wrong cycle: say which ones are drawn instead.
    drawMessageLines(ctx, width, height, [`（没有 ${cycleName} 循环的图）`, "cycle 可为 carbon、nitrogen 或 water"]);
    return;
  }
  const cycle = CYCLES[cycleName];
  const centre: Point = [width / 2, 50 + (height - 100) / 2];
  const radius = Math.max(0, 0.32 * Math.min(width, height - 100));
  const stageAt = (i: number): Point => {
    const angle = (2 * Math.PI * i) / 6 - Math.PI / 2;
    return [centre[0] + radius * Math.cos(angle), centre[1] + radius * Math.sin(angle)];
  };
  cycle.stages.forEach((_, i) => {
    const [from, to] = [stageAt(i), stageAt((i + 1) % 6)];
    const length = Math.hypot(to[0] - from[0], to[1] - from[1]);
    if (length <= 52) return;
    const [ux, uy] = [(to[0] - from[0]) / length, (to[1] - from[1]) / length];
    drawArrow(ctx, [from[0] + 26 * ux, from[1] + 26 * uy], [to[0] - 26 * ux, to[1] - 26 * uy], { color: PALETTE.blue, width: 2 });
  });
  cycle.stages.forEach((stage, i) => {
    const at = stageAt(i);
    drawCircle(ctx, at, 22, { stroke: PALETTE.ink, fill: STAGE_FILLS[i], width: 2 });
    drawText(ctx, stage, at[0], at[1], { fontSize: 10, bold: true, color: "#ffffff", align: "center", baseline: "middle" });
  });
  drawTitle(ctx, cycle.title);
  if (labels) drawFootnote(ctx, height, "箭头: 物质流动方向 (循环过程)");
}

export function renderEcology(config: unknown, { ctx, width, height }: RenderContext): void {
  const type = asText(field(config, "type"), "foodchain");
  const labels = asBoolean(field(config, "labels"), true);
  if (type !== "foodchain" && type !== "foodweb" && type !== "pyramid") {
    drawCycle(ctx, width, height, asText(field(config, "cycle"), "carbon"), labels);
    return;
  }
  const read = readOrganisms(field(config, "organisms"), type === "foodchain" ? DEFAULT_CHAIN : type === "foodweb" ? DEFAULT_WEB : []);
  if (!read.ok) {
    drawMessageLines(ctx, width, height, ["⚠ 渲染失败", read.problem]);
    return;
  }
  const { organisms } = read;
  if (type === "pyramid") {
    drawPyramid(ctx, width, height, organisms, labels);
    return;
  }
  const title = type === "foodchain" ? "食物链" : "食物网";
  if (organisms.length === 0) {
    drawInsetNotice(ctx, width, height, "（无生物数据）", 60, NOTICE.emptySmall);
    drawTitle(ctx, title);
  } else if (type === "foodchain") drawFoodChain(ctx, width, height, organisms, labels);
  else drawFoodWeb(ctx, width, height, organisms, field(config, "flows"), labels);
}

// bio:anatomy — the circulatory, respiratory or digestive system, with the
// organs named in `highlight` ringed in yellow. Every system is a front
// view: the body's left stands on the viewer's right.
import { asBoolean, asText, drawArrow, drawCircle, drawEllipse, drawLine, drawMessageLines, drawText, drawTitle, field, PALETTE, withState } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";

const RING = "#fde68a";
/** From the heart to each lung of the circulatory system. */
const LUNG_OFFSET = 110;
const FLOW = "#ea580c";

/** The highlight entries that can match an organ: texts that are not empty. */
function highlightEntries(list: readonly unknown[]): string[] {
  const entries: string[] = [];
  for (const entry of list) {
    const text = asText(entry, "", 200);
    if (text !== "") entries.push(text);
  }
  return entries;
}

/** An organ is highlighted when an entry equals one of its names, lies inside one, or holds one. */
export function isHighlighted(names: readonly string[], entries: readonly string[]): boolean {
  return entries.some((entry) => names.some((name) => name.includes(entry) || entry.includes(name)));
}

interface Scene {
  ctx: DrawingContext;
  labels: boolean;
  entries: readonly string[];
}

function ringIfHighlighted(scene: Scene, names: readonly string[], centre: Point, radius: number): void {
  if (isHighlighted(names, scene.entries)) drawCircle(scene.ctx, centre, radius + 4, { stroke: RING, width: 4 });
}

/** A dotted line from the organ to its label, which stands beyond the line's end: right of it, or left of it for a line that runs left. */
function drawCallout(ctx: DrawingContext, from: Point, to: Point, text: string): void {
  drawLine(ctx, from, to, { color: PALETTE.ink, width: 1, style: "dotted" });
  const leftwards = to[0] < from[0];
  drawText(ctx, text, leftwards ? to[0] - 4 : to[0] + 4, to[1], { fontSize: 12, color: PALETTE.ink, baseline: "middle", align: leftwards ? "right" : "left" });
}

function drawFlow(ctx: DrawingContext, from: Point, to: Point): void {
  drawArrow(ctx, from, to, { color: FLOW, width: 2 });
}

function drawFlowLabel(ctx: DrawingContext, text: string, x: number, y: number): void {
  drawText(ctx, text, x, y, { fontSize: 11, bold: true, color: FLOW });
}

function strokePath(ctx: DrawingContext, points: readonly Point[], colour: string, width: number): void {
  withState(ctx, () => {
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    ctx.lineJoin = "round";
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.moveTo(points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) ctx.lineTo(x, y);
    ctx.stroke();
  });
}

function drawHeart(ctx: DrawingContext, cx: number, cy: number): void {
  withState(ctx, () => {
    ctx.beginPath();
    ctx.arc(cx - 9, cy - 6, 12, Math.PI, 0);
    ctx.arc(cx + 9, cy - 6, 12, Math.PI, 0);
    ctx.lineTo(cx, cy + 18);
    ctx.closePath();
    ctx.fillStyle = PALETTE.red;
    ctx.fill();
    ctx.strokeStyle = PALETTE.red;
    ctx.lineWidth = 2;
    ctx.setLineDash([]);
    ctx.stroke();
  });
}

function drawCirculatory(scene: Scene, width: number, height: number): void {
  const { ctx } = scene;
  const cx = width / 2;
  const cy = height / 2 + 10;
  drawEllipse(ctx, [cx, cy], 0.22 * width, 0.4 * (height - 80), 0, "#4b5563", "#fef9e7", 2);
  ringIfHighlighted(scene, ["心脏", "heart"], [cx, cy], 26);
  drawHeart(ctx, cx, cy);
  const vessels: [Point, Point][] = [
    [[cx, cy - 18], [cx, cy - 90]],
    [[cx - 14, cy - 8], [cx - 70, cy - 40]],
    [[cx + 14, cy - 8], [cx + 70, cy - 40]],
    [[cx - 10, cy + 14], [cx - 40, cy + 90]],
    [[cx + 10, cy + 14], [cx + 40, cy + 90]],
  ];
  for (const [from, to] of vessels) drawLine(ctx, from, to, { color: PALETTE.red, width: 4 });
  for (const [from, to] of vessels) drawLine(ctx, [from[0] + 8, from[1]], [to[0] + 8, to[1]], { color: PALETTE.blue, width: 4 });
  // The pulmonary circuit: the pulmonary arteries carry blood poor in oxygen
  // to the lungs, the pulmonary veins bring it back rich in oxygen.
  for (const side of [-1, 1]) {
    ringIfHighlighted(scene, ["肺", "lung"], [cx + side * LUNG_OFFSET, cy - 5], 30);
    drawEllipse(ctx, [cx + side * LUNG_OFFSET, cy - 5], 20, 30, 0, "#f59e0b", "#fef3c7", 2);
    drawLine(ctx, [cx + side * 14, cy - 4], [cx + side * (LUNG_OFFSET - 20), cy - 4], { color: PALETTE.blue, width: 3 });
    drawLine(ctx, [cx + side * (LUNG_OFFSET - 20), cy + 6], [cx + side * 14, cy + 6], { color: PALETTE.red, width: 3 });
  }
  drawFlow(ctx, [cx, cy - 50], [cx, cy - 80]);
  drawFlow(ctx, [cx, cy + 50], [cx, cy + 80]);
  drawFlowLabel(ctx, "血流方向", cx + 60, cy - 60);
  const organs: [Point, number, string][] = [
    [[cx, cy - 90], 10, PALETTE.red],
    [[cx - 70, cy - 40], 8, PALETTE.red],
    [[cx + 70, cy - 40], 8, PALETTE.red],
    [[cx - 40, cy + 90], 8, PALETTE.blue],
    [[cx + 40, cy + 90], 8, PALETTE.blue],
  ];
  for (const [centre, r, stroke] of organs) drawCircle(ctx, centre, r, { stroke, fill: "#fef3c7", width: 2 });
  drawTitle(ctx, "血液循环系统");
  if (!scene.labels) return;
  drawCallout(ctx, [cx + 14, cy + 10], [cx + 100, cy + 60], "心脏");
  drawCallout(ctx, [cx, cy - 90], [cx + 60, cy - 110], "头部");
  drawCallout(ctx, [cx - 70, cy - 40], [cx - 120, cy - 60], "上肢");
  drawCallout(ctx, [cx - 40, cy + 90], [cx - 100, cy + 110], "下肢");
  drawCallout(ctx, [cx + LUNG_OFFSET, cy + 25], [cx + LUNG_OFFSET + 30, cy + 80], "肺");
  const legend: [number, string, string][] = [
    [height - 50, PALETTE.red, "含氧丰富的血（体循环动脉、肺静脉）"],
    [height - 30, PALETTE.blue, "含氧少的血（体循环静脉、肺动脉）"],
  ];
  for (const [y, colour, text] of legend) {
    drawLine(ctx, [24, y], [64, y], { color: colour, width: 3 });
    drawText(ctx, text, 72, y, { fontSize: 11, baseline: "middle" });
  }
}

function drawRespiratory(scene: Scene, width: number): void {
  const { ctx } = scene;
  const s = width / 2;
  ringIfHighlighted(scene, ["鼻腔", "nose"], [s, 80], 12);
  drawCircle(ctx, [s, 80], 10, { stroke: PALETTE.purple, fill: "#fef3c7", width: 2 });
  if (isHighlighted(["气管", "trachea"], scene.entries)) {
    for (const x of [s - 10, s + 10]) drawLine(ctx, [x, 92], [x, 160], { color: RING, width: 4 });
  }
  for (const x of [s - 8, s + 8]) drawLine(ctx, [x, 92], [x, 160], { color: PALETTE.purple, width: 2 });
  for (let y = 100; y < 160; y += 12) drawLine(ctx, [s - 8, y], [s + 8, y], { color: PALETTE.purple });
  // The lungs go under the bronchial tree, which would otherwise be hidden inside them.
  const lungs: [number, string][] = [
    [-1, "右肺"],
    [1, "左肺"],
  ];
  for (const [side, name] of lungs) {
    ringIfHighlighted(scene, [name, "lung"], [s + side * 55, 240], 50);
    drawEllipse(ctx, [s + side * 55, 240], 40, 55, 0, "#f59e0b", "#fef3c7", 2.5);
  }
  for (const side of [-1, 1]) {
    const t = s + side * 50;
    drawLine(ctx, [s, 160], [t, 190], { color: PALETTE.purple, width: 3 });
    const twigs: [Point, Point][] = [
      [[t, 190], [t, 220]],
      [[t, 205], [t - 12, 215]],
      [[t, 205], [t + 12, 215]],
      [[t, 220], [t - 10, 235]],
      [[t, 220], [t + 10, 235]],
    ];
    for (const [from, to] of twigs) drawLine(ctx, from, to, { color: PALETTE.purple });
  }
  drawFlow(ctx, [s, 94], [s, 130]);
  drawFlow(ctx, [s - 30, 170], [s - 50, 210]);
  drawFlow(ctx, [s + 30, 170], [s + 50, 210]);
  drawFlowLabel(ctx, "气流方向", s + 90, 180);
  drawTitle(ctx, "呼吸系统");
  if (!scene.labels) return;
  drawCallout(ctx, [s, 80], [s - 80, 80], "鼻腔");
  drawCallout(ctx, [s, 126], [s - 100, 126], "气管");
  drawCallout(ctx, [s, 160], [s + 100, 160], "支气管");
  drawCallout(ctx, [s - 55, 240], [s - 130, 240], "右肺");
  drawCallout(ctx, [s + 55, 240], [s + 130, 240], "左肺");
}

interface Organ {
  names: readonly string[];
  radius: number;
  centre: Point;
  draw: (ctx: DrawingContext) => void;
}

function digestiveOrgans(s: number): Organ[] {
  return [
    { names: ["口腔", "mouth"], radius: 12, centre: [s, 70], draw: (ctx) => drawEllipse(ctx, [s, 70], 16, 8, 0, PALETTE.ink, "#fef3c7", 2) },
    { names: ["食道", "esophagus"], radius: 30, centre: [s, 110], draw: (ctx) => drawLine(ctx, [s, 80], [s, 140], { color: PALETTE.green, width: 4 }) },
    { names: ["胃", "stomach"], radius: 30, centre: [s + 15, 170], draw: (ctx) => drawEllipse(ctx, [s + 15, 170], 28, 22, 0.3, PALETTE.green, "#dcfce7", 2.5) },
    { names: ["肝脏", "liver"], radius: 28, centre: [s - 40, 150], draw: (ctx) => drawEllipse(ctx, [s - 40, 150], 32, 18, -0.2, "#b91c1c", "#fecaca", 2.5) },
    {
      names: ["小肠", "small intestine"],
      radius: 60,
      centre: [s, 230],
      draw: (ctx) => {
        for (let k = 0; k < 4; k++) {
          const y = 230 + 16 * k;
          const [from, to] = k % 2 === 0 ? [s - 50, s + 50] : [s + 50, s - 50];
          drawLine(ctx, [from, y], [to, y + 8], { color: "#15803d", width: 3 });
        }
      },
    },
    {
      names: ["大肠", "large intestine"],
      radius: 70,
      centre: [s, 250],
      draw: (ctx) =>
        strokePath(
          ctx,
          [
            [s - 65, 280],
            [s - 65, 220],
            [s + 65, 220],
            [s + 65, 280],
          ],
          "#15803d",
          5,
        ),
    },
  ];
}

function drawDigestive(scene: Scene, width: number): void {
  const { ctx } = scene;
  const s = width / 2;
  for (const organ of digestiveOrgans(s)) {
    ringIfHighlighted(scene, organ.names, organ.centre, organ.radius);
    organ.draw(ctx);
  }
  drawFlow(ctx, [s, 84], [s, 120]);
  drawFlow(ctx, [s, 140], [s + 15, 150]);
  drawFlow(ctx, [s + 15, 190], [s + 15, 220]);
  drawFlowLabel(ctx, "食物路径", s + 80, 195);
  drawTitle(ctx, "消化系统");
  if (!scene.labels) return;
  drawCallout(ctx, [s, 70], [s + 100, 70], "口腔");
  drawCallout(ctx, [s, 110], [s - 100, 110], "食道");
  drawCallout(ctx, [s + 15, 170], [s + 130, 170], "胃");
  drawCallout(ctx, [s - 40, 150], [s - 130, 150], "肝脏");
  drawCallout(ctx, [s, 250], [s - 130, 250], "小肠");
  drawCallout(ctx, [s + 65, 250], [s + 130, 270], "大肠");
}

export function renderAnatomy(config: unknown, { ctx, width, height }: RenderContext): void {
  const highlight = field(config, "highlight") ?? [];
  if (!Array.isArray(highlight)) {
    drawMessageLines(ctx, width, height, ["⚠ 渲染失败", "highlight 必须是器官名称的列表"]);
    return;
  }
  const scene: Scene = { ctx, labels: asBoolean(field(config, "showLabels"), true), entries: highlightEntries(highlight.slice(0, 100)) };
  const system = asText(field(config, "system"), "circulatory");
  if (system === "circulatory") drawCirculatory(scene, width, height);
  else if (system === "respiratory") drawRespiratory(scene, width);
  else drawDigestive(scene, width);
}

// bio:cell — an animal or plant cell with its organelles, or the stages of
// mitosis or meiosis drawn side by side.
import { asBoolean, asText, drawCircle, drawLine, drawMessageLines, drawRect, drawText, drawTitle, field, PALETTE } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import {
  drawCallout,
  drawChloroplast,
  drawChromosome,
  drawGolgi,
  drawLysosome,
  drawMembraneEllipse,
  drawMitochondrion,
  drawNucleus,
  drawReticulum,
  drawSpindle,
  drawTetrad,
} from "./cellParts";

const QUARTER = Math.PI / 2;

function drawAnimalCell(ctx: DrawingContext, width: number, height: number, organelles: boolean, labels: boolean): void {
  const cx = width / 2;
  const cy = height / 2 + 10;
  const rx = 0.35 * Math.min(width, height);
  const ry = 0.78 * rx;
  drawMembraneEllipse(ctx, [cx, cy], rx, ry);
  if (!organelles) {
    drawTitle(ctx, "动物细胞", 24, 30);
    return;
  }
  const nucleus: Point = [cx - 0.25 * rx, cy - 0.2 * ry];
  drawNucleus(ctx, nucleus, 0.35 * ry);
  drawMitochondrion(ctx, [cx + 0.3 * rx, cy - 0.1 * ry], 26, 11, 0.3);
  drawMitochondrion(ctx, [cx + 0.15 * rx, cy + 0.35 * ry], 22, 9, -0.5);
  drawReticulum(ctx, [nucleus[0] + 40, nucleus[1] + 20], [cx + 0.45 * rx, cy + 0.1 * ry]);
  drawGolgi(ctx, [cx - 0.3 * rx, cy + 0.45 * ry]);
  drawLysosome(ctx, [cx + 0.1 * rx, cy + 0.55 * ry], 6);
  drawLysosome(ctx, [cx - 0.05 * rx, cy - 0.5 * ry], 5);
  if (labels) {
    drawCallout(ctx, nucleus, [nucleus[0] - 0.7 * ry, nucleus[1] - 0.7 * ry], "细胞核");
    drawCallout(ctx, [cx + 0.3 * rx, cy - 0.1 * ry], [cx + 0.7 * rx, cy - 0.45 * ry], "线粒体");
    drawCallout(ctx, [cx + 0.45 * rx, cy + 0.05 * ry], [cx + 0.85 * rx, cy + 0.05 * ry], "内质网");
    drawCallout(ctx, [cx - 0.3 * rx, cy + 0.45 * ry], [cx - 0.7 * rx, cy + 0.7 * ry], "高尔基体");
    drawCallout(ctx, [cx + 0.1 * rx, cy + 0.55 * ry], [cx + 0.55 * rx, cy + 0.8 * ry], "溶酶体");
    drawCallout(ctx, [cx + 0.6 * rx, cy], [cx + 0.95 * rx, cy - 0.2 * ry], "细胞膜");
  }
  drawTitle(ctx, "动物细胞结构", 24, 30);
}

function drawPlantCell(ctx: DrawingContext, width: number, height: number, organelles: boolean, labels: boolean): void {
  const cx = width / 2;
  const cy = height / 2 + 10;
  const W = 0.6 * Math.min(width, height);
  const H = 0.6 * W;
  const left = cx - W / 2;
  const top = cy - H / 2;
  drawRect(ctx, left, top, W, H, { stroke: "#92400e", fill: "#fde68a", width: 4 });
  drawRect(ctx, left + 6, top + 6, W - 12, H - 12, { stroke: PALETTE.ink, fill: "#fef3c7", width: 1.5 });
  if (!organelles) {
    drawTitle(ctx, "植物细胞", 24, 30);
    return;
  }
  drawRect(ctx, cx - 0.25 * W, cy - 0.2 * H, 0.5 * W, 0.4 * H, { stroke: PALETTE.blue, fill: "#bfdbfe", width: 1.5, dashed: true });
  const nucleus: Point = [cx - 0.3 * W, cy];
  drawNucleus(ctx, nucleus, 0.13 * H);
  const chloroplasts: Point[] = [
    [cx + 0.2 * W, cy - 0.25 * H],
    [cx + 0.28 * W, cy + 0.05 * H],
    [cx + 0.15 * W, cy + 0.28 * H],
    [cx - 0.1 * W, cy - 0.32 * H],
  ];
  for (const at of chloroplasts) drawChloroplast(ctx, at, 22, 10);
  drawMitochondrion(ctx, [cx - 0.15 * W, cy + 0.32 * H], 20, 8, 0.2);
  if (labels) {
    drawCallout(ctx, nucleus, [nucleus[0] - 60, cy - 40], "细胞核");
    drawCallout(ctx, chloroplasts[0], [cx + 0.45 * W, cy - 0.4 * H], "叶绿体");
    drawCallout(ctx, [cx, cy], [cx + 5, cy - 0.1 * H], "液泡");
    drawCallout(ctx, [left, top], [cx - 0.4 * W, cy - 0.55 * H], "细胞壁");
    drawCallout(ctx, [cx - 0.15 * W, cy + 0.32 * H], [cx - 0.4 * W, cy + 0.45 * H], "线粒体");
  }
  drawTitle(ctx, "植物细胞结构", 24, 30);
}

type StageDrawer = (ctx: DrawingContext, centre: Point, r: number) => void;

interface Stage {
  id: string;
  name: readonly string[];
  draw: StageDrawer;
}

const MITOSIS: readonly Stage[] = [
  {
    id: "prophase",
    name: ["前期"],
    draw: (ctx, [x, y], r) => {
      drawCircle(ctx, [x - 0.6 * r, y - 0.6 * r], 4, { fill: PALETTE.ink });
      drawCircle(ctx, [x + 0.6 * r, y - 0.6 * r], 4, { fill: PALETTE.ink });
      drawChromosome(ctx, [x - 0.2 * r, y - 0.3 * r], 0.6 * Math.PI);
      drawChromosome(ctx, [x + 0.1 * r, y + 0.1 * r], -0.4 * Math.PI);
      drawChromosome(ctx, [x + 0.25 * r, y - 0.1 * r], 0.8 * Math.PI);
      drawChromosome(ctx, [x - 0.1 * r, y + 0.3 * r], -0.2 * Math.PI);
    },
  },
  {
    id: "metaphase",
    name: ["中期"],
    draw: (ctx, [x, y], r) => {
      drawSpindle(ctx, [x, y], 0.95 * r);
      for (let k = -2; k <= 2; k++) drawChromosome(ctx, [x + k * 0.18 * r, y], QUARTER);
    },
  },
  {
    id: "anaphase",
    name: ["后期"],
    draw: (ctx, [x, y], r) => {
      drawSpindle(ctx, [x, y], 0.95 * r);
      for (const side of [-1, 1]) {
        for (let k = -1; k <= 1; k++) drawChromosome(ctx, [x + side * 0.45 * r, y + k * 0.22 * r], QUARTER);
      }
    },
  },
  {
    id: "telophase",
    name: ["末期"],
    draw: (ctx, [x, y], r) => {
      drawSpindle(ctx, [x, y], 0.95 * r);
      for (const side of [-1, 1]) drawCircle(ctx, [x + side * 0.4 * r, y], 0.32 * r, { stroke: PALETTE.violet, fill: "#ede9fe", width: 1.5 });
      drawLine(ctx, [x, y - r], [x, y - 0.5 * r], { color: PALETTE.ink });
      drawLine(ctx, [x, y + 0.5 * r], [x, y + r], { color: PALETTE.ink });
    },
  },
];

const MEIOSIS: readonly Stage[] = [
  { id: "prophase1", name: ["减Ⅰ前期", "(同源染色体配对)"], draw: (ctx, centre) => drawTetrad(ctx, centre) },
  {
    id: "metaphase1",
    name: ["减Ⅰ中期", "(四分体排列)"],
    draw: (ctx, [x, y], r) => {
      drawTetrad(ctx, [x - 0.25 * r, y]);
      drawTetrad(ctx, [x + 0.25 * r, y]);
    },
  },
  {
    id: "anaphase1",
    name: ["减Ⅰ后期", "(同源分离)"],
    draw: (ctx, [x, y], r) => {
      for (const s of [-0.4 * r, 0.4 * r]) {
        drawChromosome(ctx, [x + s, y - 0.1 * r], QUARTER);
        drawChromosome(ctx, [x + s, y + 0.2 * r], QUARTER);
      }
    },
  },
  {
    id: "metaphase2",
    name: ["减Ⅱ中期"],
    draw: (ctx, [x, y], r) => {
      for (let k = -1; k <= 1; k++) drawChromosome(ctx, [x + k * 0.22 * r, y], QUARTER);
    },
  },
  {
    id: "anaphase2",
    name: ["减Ⅱ后期", "(姐妹分离)"],
    draw: (ctx, [x, y], r) => {
      for (const side of [-1, 1]) {
        for (let k = -1; k <= 1; k++) drawChromosome(ctx, [x + side * 0.4 * r, y + k * 0.25 * r], QUARTER);
      }
    },
  },
];

/** The stages to draw: the one named (any case), or the whole list for "all" and any name not in it. */
function stagesToDraw(list: readonly Stage[], stage: string): readonly Stage[] {
  const wanted = stage.toLowerCase();
  const match = list.find((s) => s.id === wanted);
  return match ? [match] : list;
}

function drawDivision(ctx: DrawingContext, width: number, height: number, meiosis: boolean, stage: string, labels: boolean): void {
  const stages = stagesToDraw(meiosis ? MEIOSIS : MITOSIS, stage);
  const c = (width - 80) / stages.length;
  const d = Math.min(c, height - (meiosis ? 120 : 100));
  const r = (meiosis ? 0.38 : 0.4) * d;
  const top = meiosis ? 60 : 50;
  stages.forEach((s, i) => {
    const centre: Point = [40 + i * c + c / 2, top + d / 2];
    drawCircle(ctx, centre, r, { stroke: PALETTE.ink, fill: "#fef3c7", width: 2 });
    if (meiosis) drawSpindle(ctx, centre, 0.95 * r);
    s.draw(ctx, centre, r);
    if (!labels) return;
    if (meiosis) {
      s.name.forEach((line, n) => {
        drawText(ctx, line, centre[0], centre[1] + r + 22 + 16 * n, { fontSize: 12, color: PALETTE.violet, bold: n === 0, align: "center" });
      });
    } else {
      drawText(ctx, s.name[0], centre[0], centre[1] + r + 22, { fontSize: 14, color: PALETTE.violet, bold: true, align: "center" });
    }
  });
  drawTitle(ctx, meiosis ? "减数分裂" : "有丝分裂");
}

export function renderCell(config: unknown, { ctx, width, height }: RenderContext): void {
  const type = asText(field(config, "type"), "animal");
  const labels = asBoolean(field(config, "labels"), true);
  const organelles = asBoolean(field(config, "showOrganelles"), true);
  const stage = field(config, "stage");
  if (type === "animal") drawAnimalCell(ctx, width, height, organelles, labels);
  else if (type === "plant") drawPlantCell(ctx, width, height, organelles, labels);
  else if (type === "mitosis" || type === "meiosis") {
    if (stage !== undefined && typeof stage !== "string") {
      drawMessageLines(ctx, width, height, ["⚠ 渲染失败", "细胞分裂的 stage 必须是文本"]);
      return;
    }
    drawDivision(ctx, width, height, type === "meiosis", stage ?? "all", labels);
  }
}

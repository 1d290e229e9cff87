// bio:cell — an animal or plant cell with its organelles, or the stages of
// mitosis or meiosis drawn side by side.
import { asBoolean, asText, drawCircle, drawLine, drawMessageLines, drawRect, drawSubtitle, drawText, drawTitle, field, PALETTE } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import {
  drawCallout,
  drawChloroplast,
  drawChromatid,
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
import type { ChromosomeLook } from "./cellParts";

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

/**
 * The drawn cell holds 2n = 4: a long and a short pair of homologues, one of
 * each pair from the mother (red) and one from the father (blue). Through
 * mitosis every cell keeps all four; after meiosis I each cell holds one of
 * each pair (n = 2). Until anaphase a chromosome is two sister chromatids
 * (an X); from anaphase on each chromatid is a chromosome of its own (a line).
 */
const MATERNAL = PALETTE.red;
const PATERNAL = PALETTE.blue;
const SET: readonly ChromosomeLook[] = [
  { size: 1, color: MATERNAL },
  { size: 1, color: PATERNAL },
  { size: 0.7, color: MATERNAL },
  { size: 0.7, color: PATERNAL },
];
/** The two sets meiosis I parts: one of each pair to each pole. */
const HALVES: readonly (readonly ChromosomeLook[])[] = [
  [SET[0], SET[3]],
  [SET[1], SET[2]],
];
/** The subtitle that says which set is drawn. */
export const CHROMOSOME_SET_NOTE = "示意：2n = 4（红、蓝为来自母方、父方的同源染色体）";

/** Places k items along a row centred on x, `gap` apart. */
const row = (x: number, k: number, gap: number, i: number) => x + (i - (k - 1) / 2) * gap;

const MITOSIS: readonly Stage[] = [
  {
    id: "prophase",
    name: ["前期"],
    draw: (ctx, [x, y], r) => {
      drawCircle(ctx, [x - 0.6 * r, y - 0.6 * r], 4, { fill: PALETTE.ink });
      drawCircle(ctx, [x + 0.6 * r, y - 0.6 * r], 4, { fill: PALETTE.ink });
      const spots: [number, number, number][] = [
        [-0.3, -0.25, 0.6],
        [0.25, -0.2, -0.4],
        [-0.2, 0.3, -0.2],
        [0.3, 0.3, 0.8],
      ];
      SET.forEach((look, i) => drawChromosome(ctx, [x + spots[i][0] * r, y + spots[i][1] * r], spots[i][2] * Math.PI, look));
    },
  },
  {
    id: "metaphase",
    name: ["中期"],
    draw: (ctx, [x, y], r) => {
      drawSpindle(ctx, [x, y], 0.95 * r);
      SET.forEach((look, i) => drawChromosome(ctx, [row(x, SET.length, 0.22 * r, i), y], QUARTER, look));
    },
  },
  {
    id: "anaphase",
    name: ["后期"],
    draw: (ctx, [x, y], r) => {
      drawSpindle(ctx, [x, y], 0.95 * r);
      for (const side of [-1, 1]) SET.forEach((look, i) => drawChromatid(ctx, [row(x, SET.length, 0.2 * r, i), y + side * 0.5 * r], QUARTER, look));
    },
  },
  {
    id: "telophase",
    name: ["末期"],
    draw: (ctx, [x, y], r) => {
      for (const side of [-1, 1]) {
        const nucleus: Point = [x, y + side * 0.45 * r];
        drawCircle(ctx, nucleus, 0.3 * r, { stroke: PALETTE.violet, fill: "#ede9fe", width: 1.5 });
        SET.forEach((look, i) => drawChromatid(ctx, [row(x, SET.length, 0.12 * r, i), nucleus[1]], QUARTER, { ...look, size: look.size * 0.8 }));
      }
      drawLine(ctx, [x - r, y], [x - 0.5 * r, y], { color: PALETTE.ink });
      drawLine(ctx, [x + 0.5 * r, y], [x + r, y], { color: PALETTE.ink });
    },
  },
];

const MEIOSIS: readonly Stage[] = [
  {
    id: "prophase1",
    name: ["减Ⅰ前期", "(同源染色体配对)"],
    draw: (ctx, [x, y], r) => {
      drawTetrad(ctx, [x - 0.25 * r, y - 0.15 * r], SET[0], SET[1]);
      drawTetrad(ctx, [x + 0.25 * r, y + 0.15 * r], SET[2], SET[3]);
    },
  },
  {
    id: "metaphase1",
    name: ["减Ⅰ中期", "(四分体排列)"],
    draw: (ctx, [x, y], r) => {
      drawTetrad(ctx, [x - 0.25 * r, y], HALVES[0][0], HALVES[1][0]);
      drawTetrad(ctx, [x + 0.25 * r, y], HALVES[0][1], HALVES[1][1]);
    },
  },
  {
    id: "anaphase1",
    name: ["减Ⅰ后期", "(同源分离)"],
    draw: (ctx, [x, y], r) => {
      HALVES.forEach((half, side) => half.forEach((look, i) => drawChromosome(ctx, [row(x, half.length, 0.5 * r, i), y + (side === 0 ? -0.5 : 0.5) * r], QUARTER, look)));
    },
  },
  {
    id: "metaphase2",
    name: ["减Ⅱ中期"],
    draw: (ctx, [x, y], r) => {
      HALVES[0].forEach((look, i) => drawChromosome(ctx, [row(x, HALVES[0].length, 0.3 * r, i), y], QUARTER, look));
    },
  },
  {
    id: "anaphase2",
    name: ["减Ⅱ后期", "(姐妹分离)"],
    draw: (ctx, [x, y], r) => {
      for (const side of [-1, 1]) HALVES[0].forEach((look, i) => drawChromatid(ctx, [row(x, HALVES[0].length, 0.3 * r, i), y + side * 0.5 * r], QUARTER, look));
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
  if (labels) drawSubtitle(ctx, CHROMOSOME_SET_NOTE);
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

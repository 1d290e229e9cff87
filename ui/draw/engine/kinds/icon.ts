// "image:icon": a row of simple icons, each drawn from a recipe around its centre.
import { asColour, asText, clampCount, clampNumber, drawCircle, drawLine, drawPolygon, drawPolyline, drawRect, drawText, field, PALETTE } from "../core";
import type { DrawingContext, Point } from "../core";
import { imageRenderer, translucent } from "./imageFrame";

const MAX_ICONS = 200;
const MAX_SIZE = 4000;
const WHITE = "#ffffff";

interface Icon {
  ctx: DrawingContext;
  x: number;
  y: number;
  /** Radius: half the icon size. */
  r: number;
  /** Outline width. */
  w: number;
  fill: string;
}

interface Recipe {
  fill: string;
  draw: (icon: Icon) => void;
}

const disc = ({ ctx, x, y, r, w, fill }: Icon) => drawCircle(ctx, [x, y], r, { fill, stroke: PALETTE.ink, width: w });

const letter = (ctx: DrawingContext, text: string, x: number, y: number, size: number, colour: string) =>
  drawText(ctx, text, x, y, { fontSize: size, bold: true, color: colour, align: "center", baseline: "middle" });

/** A triangle arrow: `dx`, `dy` is the pointing direction (one of them 0, the other ±1). */
function arrowRecipe(dx: number, dy: number): Recipe {
  return {
    fill: PALETTE.ink,
    draw: ({ ctx, x, y, r, w, fill }) => {
      const tip: Point = [x + dx * 0.7 * r, y + dy * 0.7 * r];
      const baseX = x - dx * 0.3 * r;
      const baseY = y - dy * 0.3 * r;
      const corners: Point[] = [
        [baseX + dy * 0.5 * r, baseY + dx * 0.5 * r],
        [baseX - dy * 0.5 * r, baseY - dx * 0.5 * r],
      ];
      drawPolygon(ctx, [tip, ...corners], { fill, stroke: PALETTE.ink, width: w });
    },
  };
}

const RECIPES: ReadonlyMap<string, Recipe> = new Map<string, Recipe>([
  [
    "warning",
    {
      fill: "#f59e0b",
      draw: ({ ctx, x, y, r, w, fill }) => {
        drawPolygon(ctx, [[x, y - 0.9 * r], [x + 0.8 * r, y + 0.9 * r], [x - 0.8 * r, y + 0.9 * r]], { fill, stroke: PALETTE.ink, width: w });
        letter(ctx, "!", x, y + 0.1 * r, 0.9 * r, PALETTE.ink);
      },
    },
  ],
  [
    "info",
    {
      fill: "#3b82f6",
      draw: (icon) => {
        disc(icon);
        letter(icon.ctx, "i", icon.x, icon.y + 0.05 * icon.r, 1.1 * icon.r, WHITE);
      },
    },
  ],
  [
    "check",
    {
      fill: "#22c55e",
      draw: (icon) => {
        const { ctx, x, y, r, w } = icon;
        disc(icon);
        drawPolyline(ctx, [[x - 0.3025 * r, y + 0.0275 * r], [x - 0.055 * r, y + 0.2475 * r], [x + 0.33 * r, y - 0.22 * r]], { color: WHITE, width: 2 * w, roundCaps: true });
      },
    },
  ],
  [
    "cross",
    {
      fill: "#ef4444",
      draw: (icon) => {
        const { ctx, x, y, r, w } = icon;
        disc(icon);
        drawPolyline(ctx, [[x - 0.4 * r, y - 0.4 * r], [x + 0.4 * r, y + 0.4 * r]], { color: WHITE, width: 2 * w, roundCaps: true });
        drawPolyline(ctx, [[x + 0.4 * r, y - 0.4 * r], [x - 0.4 * r, y + 0.4 * r]], { color: WHITE, width: 2 * w, roundCaps: true });
      },
    },
  ],
  ["arrow_up", arrowRecipe(0, -1)],
  ["arrow_down", arrowRecipe(0, 1)],
  ["arrow_left", arrowRecipe(-1, 0)],
  ["arrow_right", arrowRecipe(1, 0)],
  [
    "lightbulb",
    {
      fill: "#fbbf24",
      draw: ({ ctx, x, y, r, w, fill }) => {
        drawCircle(ctx, [x, y - 0.15 * r], 0.6 * r, { fill, stroke: PALETTE.ink, width: w });
        drawRect(ctx, x - 0.225 * r, y + 0.25 * r, 0.45 * r, 0.3 * r, { fill: "#92400e", stroke: PALETTE.ink, width: w });
        for (const side of [-1, 1]) {
          drawLine(ctx, [x + side * 0.12 * r, y + 0.28 * r], [x + side * 0.12 * r, y - 0.05 * r], { color: PALETTE.ink, width: 0.7 * w });
        }
      },
    },
  ],
  [
    "book",
    {
      fill: "#3b82f6",
      draw: ({ ctx, x, y, r, w, fill }) => {
        const top = y - 0.65 * r;
        const bottom = y + 0.65 * r;
        const inset = 0.104 * r;
        const page = (side: number): Point[] => [
          [x, top],
          [x + side * r, top + inset],
          [x + side * r, bottom - inset],
          [x, bottom],
        ];
        drawPolygon(ctx, page(-1), { fill, stroke: PALETTE.ink, width: w });
        drawPolygon(ctx, page(1), { fill: translucent(fill, "cc"), stroke: PALETTE.ink, width: w });
        drawLine(ctx, [x, top], [x, bottom], { color: PALETTE.ink, width: 1.2 * w });
      },
    },
  ],
  [
    "flask",
    {
      fill: "#a855f7",
      draw: ({ ctx, x, y, r, w, fill }) => {
        const outline: Point[] = [
          [x - 0.2 * r, y - 0.7 * r],
          [x - 0.2 * r, y - 0.35 * r],
          [x - 0.8 * r, y + 0.6 * r],
          [x + 0.8 * r, y + 0.6 * r],
          [x + 0.2 * r, y - 0.35 * r],
          [x + 0.2 * r, y - 0.7 * r],
        ];
        drawPolygon(ctx, outline, { fill: translucent(fill, "88"), stroke: PALETTE.ink, width: w });
        const liquid: Point[] = [
          [x - 0.6 * r, y + 0.6 * r],
          [x + 0.6 * r, y + 0.6 * r],
          [x + 0.42 * r, y + 0.35 * r],
          [x - 0.42 * r, y + 0.35 * r],
        ];
        drawPolygon(ctx, liquid, { fill, stroke: PALETTE.ink, width: 0.5 * w });
        drawLine(ctx, [x - 0.3 * r, y - 0.7 * r], [x + 0.3 * r, y - 0.7 * r], { color: PALETTE.ink, width: 1.5 * w });
      },
    },
  ],
  [
    "magnet",
    {
      fill: "#ef4444",
      draw: ({ ctx, x, y, r, w, fill }) => {
        const top = y - 0.95 * r;
        const armBottom = top + 1.4 * r;
        drawRect(ctx, x - 0.6 * r, top, 0.25 * r, 1.4 * r, { fill, stroke: PALETTE.ink, width: w });
        drawRect(ctx, x + 0.35 * r, top, 0.25 * r, 1.4 * r, { fill: "#3b82f6", stroke: PALETTE.ink, width: w });
        drawRect(ctx, x - 0.6 * r, armBottom, 1.2 * r, 0.5 * r, { fill: translucent(fill, "aa"), stroke: PALETTE.ink, width: w });
        letter(ctx, "N", x - 0.475 * r, top + 0.15 * r, 0.2 * r, WHITE);
        letter(ctx, "S", x + 0.475 * r, top + 0.15 * r, 0.2 * r, WHITE);
      },
    },
  ],
  [
    "spring",
    {
      fill: "#22c55e",
      draw: ({ ctx, x, y, r, w, fill }) => {
        const top = y - 0.7 * r;
        const p = 0.28 * r;
        const path: Point[] = [[x, top]];
        for (let k = 0; k < 5; k++) {
          const sign = k % 2 === 0 ? 1 : -1;
          path.push([x + sign * 0.5 * r, top + (k + 0.5) * p], [x - sign * 0.5 * r, top + (k + 1) * p]);
        }
        drawPolyline(ctx, path, { color: fill, width: 2 * w, roundCaps: true });
        drawRect(ctx, x - 0.25 * r, top - 0.12 * r, 0.5 * r, 0.12 * r, { fill, stroke: PALETTE.ink, width: 0.5 * w });
        drawRect(ctx, x - 0.25 * r, top + 5 * p, 0.5 * r, 0.12 * r, { fill, stroke: PALETTE.ink, width: 0.5 * w });
      },
    },
  ],
]);

const UNKNOWN: Recipe = {
  fill: PALETTE.faint,
  draw: (icon) => {
    disc(icon);
    letter(icon.ctx, "?", icon.x, icon.y, 0.9 * icon.r, WHITE);
  },
};

export const renderIcon = imageRenderer("图标配置为空", (config, { ctx, width, height }) => {
  const recipe = RECIPES.get(asText(field(config, "type"), "info")) ?? UNKNOWN;
  const size = clampNumber(field(config, "size"), 0, MAX_SIZE, 48);
  const count = clampCount(field(config, "count"), 1, MAX_ICONS, 1);
  const fill = asColour(field(config, "color"), recipe.fill);
  const r = size / 2;
  const w = Math.max(1.5, 0.04 * size);
  const rowWidth = count * size + (count - 1) * 16;
  const firstX = width / 2 - rowWidth / 2 + r;
  for (let i = 0; i < count; i++) {
    recipe.draw({ ctx, x: firstX + i * (size + 16), y: height / 2, r, w, fill });
  }
});

// "diagram:venn": two or three translucent circles with region labels and
// the members that belong to exactly the sets of each region.
import { asBoolean, asColour, asList, asRecord, asText, drawCentredNotice, drawCircle, drawHeading, drawText, field, PALETTE } from "../core";
import type { Point, RenderContext } from "../core";

const SET_COLOURS = [PALETTE.red, PALETTE.blue, PALETTE.green, PALETTE.purple];

interface VennSet {
  label: string;
  colour: string;
  values: string[];
  centre: Point;
}

/** Region keys in drawing order, as indices of the sets that form each region. */
const REGIONS: Record<2 | 3, number[][]> = {
  2: [[0], [1], [0, 1]],
  3: [[0], [1], [2], [0, 1], [0, 2], [1, 2], [0, 1, 2]],
};

/** The values in every set of the region and in none of the others. */
export function regionMembers(sets: readonly { values: readonly string[] }[], region: readonly number[]): string[] {
  const [first, ...rest] = region;
  return [...new Set(sets[first].values)].filter(
    (value) => rest.every((i) => sets[i].values.includes(value)) && sets.every((set, i) => region.includes(i) || !set.values.includes(value)),
  );
}

function labelPoint(sets: VennSet[], region: number[], cx: number, cy: number, R: number): Point {
  const s = 0.5 * R;
  const [c1, c2, c3] = sets.map((set) => set.centre);
  const key = region.join("");
  if (sets.length === 3 && (key === "0" || key === "1")) {
    // A top circle's own part lies outward from the middle of the three,
    // clear of the pair regions below and between them.
    const centre = key === "0" ? c1 : c2;
    const reach = 0.4 * R / (Math.hypot(centre[0] - cx, centre[1] - cy) || 1);
    return [centre[0] + (centre[0] - cx) * reach, centre[1] + (centre[1] - cy) * reach];
  }
  if (key === "0") return [c1[0] - s, cy];
  if (key === "1") return [c2[0] + s, cy];
  if (sets.length === 2 || key === "012") return [cx, cy];
  if (key === "2") return [c3[0], c3[1] + 0.5 * s];
  if (key === "01") return [(c1[0] + c2[0]) / 2, cy - s];
  if (key === "02") return [(c1[0] + c3[0]) / 2 - 0.3 * s, (c1[1] + c3[1]) / 2 + 0.2 * s];
  return [(c2[0] + c3[0]) / 2 + 0.3 * s, (c2[1] + c3[1]) / 2 + 0.2 * s];
}

/** The first three sets that are objects, each coloured in its turn unless it names a colour. */
function readSets(value: unknown): Omit<VennSet, "centre">[] {
  return asList(value)
    .filter((item) => asRecord(item) !== undefined)
    .slice(0, 3)
    .map((item, i) => ({
      label: asText(field(item, "label")),
      colour: asColour(field(item, "color"), SET_COLOURS[i % SET_COLOURS.length]),
      values: asList(field(item, "values")).map((text) => asText(text)),
    }));
}

export function renderVenn(config: unknown, context: RenderContext): void {
  const { ctx, width, height } = context;
  const record = asRecord(config) ?? {};
  const items = readSets(field(record, "sets"));
  if (items.length < 2) {
    drawCentredNotice(context, "韦恩图至少需要 2 个集合");
    return;
  }
  const title = asText(field(record, "title"));
  const c = title ? 44 : 0;
  const cx = width / 2;
  const three = items.length === 3;
  // The circles' union is 3.2 R by 2 R for two sets, and 2.95 R by 2.825 R for three; it stays 20 px inside the area.
  const [spanW, spanH] = three ? [2 + 2 * 0.55 * Math.cos(Math.PI / 6), 2.825] : [3.2, 2];
  const R = Math.max(0, Math.min(Math.min(width, height - c) / 2 - 70, (width - 40) / spanW, (height - c - 40) / spanH));
  const d = 0.55 * R;
  // Three circles reach lower (0.55 R + R) than they rise (0.275 R + R): their union is centred, not the first two's.
  const cy = (height + c) / 2 - (three ? ((0.55 - 0.275) * R) / 2 : 0);
  const centres: Point[] =
    items.length === 2
      ? [
          [cx - 0.6 * R, cy],
          [cx + 0.6 * R, cy],
        ]
      : [
          [cx - d * Math.cos(Math.PI / 6), cy - d * Math.sin(Math.PI / 6)],
          [cx + d * Math.cos(Math.PI / 6), cy - d * Math.sin(Math.PI / 6)],
          [cx, cy + d],
        ];
  const sets: VennSet[] = items.map((item, i) => ({ ...item, centre: centres[i] }));
  const alpha = (colour: string) => (/^#[0-9a-fA-F]{6}$/.test(colour) ? `${colour}55` : colour);
  for (const set of sets) drawCircle(ctx, set.centre, R, { fill: alpha(set.colour) });
  for (const set of sets) drawCircle(ctx, set.centre, R, { stroke: set.colour, width: 2.5 });
  for (const set of sets) {
    const dx = set.centre[0] - cx;
    const dy = set.centre[1] - cy;
    const length = Math.hypot(dx, dy) || 1;
    const at: Point = [set.centre[0] + (dx / length) * 0.85 * R, set.centre[1] + (dy / length) * 0.85 * R];
    drawText(ctx, set.label, at[0], at[1], { fontSize: 16, bold: true, color: set.colour, align: "center", baseline: "middle" });
  }
  if (asBoolean(field(record, "showIntersection"), true)) {
    const anyValues = sets.some((set) => set.values.length > 0);
    for (const region of REGIONS[sets.length as 2 | 3]) {
      const [x, y] = labelPoint(sets, region, cx, cy, R);
      drawText(ctx, region.map((i) => sets[i].label).join("∩"), x, y, { fontSize: 12, bold: true, color: "#581c87", align: "center", baseline: "middle" });
      const members = anyValues ? regionMembers(sets, region) : [];
      if (members.length >= 1 && members.length <= 4) {
        drawText(ctx, members.join("、"), x, y + 16, { fontSize: 11, color: PALETTE.ink, align: "center", baseline: "middle" });
      }
    }
  }
  drawHeading(context, title, 41);
}

// "diagram:compare": two columns of items side by side around a red divider.
import { asList, asRecord, asText, drawCentredNotice, drawHeading, drawLine, drawRect, drawText, field, PALETTE } from "../core";
import type { RenderContext } from "../core";

const HEADER_HEIGHT = 42;
const ROW_HEIGHT = 38;

export function renderComparison(config: unknown, context: RenderContext): void {
  const { ctx, width, height } = context;
  const record = asRecord(config) ?? {};
  const left = asList(field(record, "left")).map((item) => asText(item));
  const right = asList(field(record, "right")).map((item) => asText(item));
  if (left.length === 0 && right.length === 0) {
    drawCentredNotice(context, "对比图为空");
    return;
  }
  const title = asText(field(record, "title"));
  const heading = title ? 44 : 0;
  const rows = Math.max(left.length, right.length);
  const block = HEADER_HEIGHT + rows * ROW_HEIGHT;
  const top = Math.max(60, (height - block - heading) / 2);
  const blockTop = top + heading;
  const centre = width / 2;
  const columnWidth = (width - 120 - 8) / 2;
  const leftX = centre - 4 - columnWidth;
  const rightX = centre + 4;
  drawRect(ctx, centre - 4, blockTop, 8, block, { fill: PALETTE.red });
  const headerText = { fontSize: 15, bold: true, color: "#eff6ff", align: "center" as const, baseline: "middle" as const };
  drawRect(ctx, leftX, blockTop, columnWidth, HEADER_HEIGHT, { fill: "#1d4ed8", stroke: PALETTE.ink, width: 1.5 });
  drawText(ctx, asText(field(record, "leftHeader"), "左"), leftX + columnWidth / 2, blockTop + HEADER_HEIGHT / 2, headerText);
  drawRect(ctx, rightX, blockTop, columnWidth, HEADER_HEIGHT, { fill: "#b91c1c", stroke: PALETTE.ink, width: 1.5 });
  drawText(ctx, asText(field(record, "rightHeader"), "右"), rightX + columnWidth / 2, blockTop + HEADER_HEIGHT / 2, headerText);
  for (let i = 0; i < rows; i++) {
    const y = blockTop + HEADER_HEIGHT + i * ROW_HEIGHT;
    const middle = y + ROW_HEIGHT / 2;
    const itemText = { fontSize: 14, color: "#f0f9ff", baseline: "middle" as const };
    if (i < left.length) {
      drawRect(ctx, leftX, y, columnWidth, ROW_HEIGHT, { fill: "#1e3a8a", stroke: PALETTE.ink, width: 1.2 });
      drawText(ctx, left[i], leftX + columnWidth - 16, middle, { ...itemText, align: "right" });
    }
    if (i < right.length) {
      drawRect(ctx, rightX, y, columnWidth, ROW_HEIGHT, { fill: "#7f1d1d", stroke: PALETTE.ink, width: 1.2 });
      drawText(ctx, right[i], rightX + 16, middle, { ...itemText, align: "left" });
    }
    if (i < left.length && i < right.length) {
      drawLine(ctx, [leftX + columnWidth, middle], [rightX, middle], { color: PALETTE.muted, width: 1.2, style: "dashed" });
    }
  }
  drawHeading(context, title, top + 22);
}

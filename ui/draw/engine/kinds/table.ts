// "diagram:table": a header row and striped body rows; columns as wide as their widest text.
import { asBoolean, asList, asRecord, asText, drawCentredNotice, drawHeading, drawRect, field, PALETTE } from "../core";
import type { RenderContext } from "../core";
import { drawBoxText, measureText } from "./graphShared";

const HEADER_HEIGHT = 40;
const ROW_HEIGHT = 36;
/** Bounds for untrusted tables: enough for any table a student reads on one screen. */
const MAX_COLUMNS = 50;
const MAX_ROWS = 200;

export function renderTable(config: unknown, context: RenderContext): void {
  const { ctx, width, height } = context;
  const record = asRecord(config) ?? {};
  const header = asList(field(record, "header"), MAX_COLUMNS).map((cell) => asText(cell));
  const rows = asList(field(record, "rows"), MAX_ROWS).map((row) => asList(field(row, "cells"), MAX_COLUMNS).map((cell) => asText(cell)));
  if (header.length === 0 && rows.length === 0) {
    drawCentredNotice(context, "表格为空");
    return;
  }
  const columns = Math.max(header.length, ...rows.map((row) => row.length));
  if (columns === 0) return;
  const widths = Array.from({ length: columns }, (_, c) => {
    const widest = Math.max(measureText(ctx, header[c] ?? "", 14, true), ...rows.map((row) => measureText(ctx, row[c] ?? "", 14)));
    return Math.max(80, Math.ceil(widest) + 28);
  });
  const title = asText(field(record, "title"));
  const heading = title ? 40 : 0;
  const block = HEADER_HEIGHT + rows.length * ROW_HEIGHT;
  const top = Math.max(60, (height - block - heading) / 2);
  const left = Math.max(60, (width - widths.reduce((sum, w) => sum + w, 0)) / 2);
  const borders = asBoolean(field(record, "showBorders"), true);
  const drawRow = (cells: string[], y: number, h: number, fill: string, text: string, borderWidth: number, bold: boolean) => {
    let x = left;
    widths.forEach((w, c) => {
      drawRect(ctx, x, y, w, h, borders ? { fill, stroke: PALETTE.ink, width: borderWidth } : { fill });
      if (cells[c]) drawBoxText(ctx, cells[c], x + w / 2, y + h / 2, text, 14, bold);
      x += w;
    });
  };
  drawHeading(context, title, top + 20);
  drawRow(header, top + heading, HEADER_HEIGHT, "#1d4ed8", "#eff6ff", 1.5, true);
  rows.forEach((cells, i) => {
    const y = top + heading + HEADER_HEIGHT + i * ROW_HEIGHT;
    drawRow(cells, y, ROW_HEIGHT, i % 2 === 0 ? "#0e7490" : "#15803d", "#f0fdfa", 1.2, false);
  });
}

// Draws one diagram document onto a canvas: clears it, paints the optional
// background, grid and axes, then hands the config to the kind's renderer.
import { Coord2D } from "./coords";
import { drawAxes, drawGrid } from "./grid";
import { getRenderer } from "./registry";
import { withState } from "./state";
import { fontString } from "./text";
import type { DrawingContext, DrawingSurface, GridOptions, OmniDiagram, RenderContext, RenderOptions } from "./types";

const MESSAGE_SIZE = 14;
const MESSAGE_PITCH = Math.round(MESSAGE_SIZE * 1.6);

/** Three centred red lines, the engine's way of saying a diagram cannot be drawn. */
export function drawMessageLines(ctx: DrawingContext, width: number, height: number, lines: readonly string[]): void {
  withState(ctx, () => {
    ctx.font = fontString(MESSAGE_SIZE);
    ctx.fillStyle = "#dc2626";
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    const top = height / 2 - (MESSAGE_PITCH * (lines.length - 1)) / 2;
    lines.forEach((line, i) => ctx.fillText(line, width / 2, top + i * MESSAGE_PITCH));
  });
}

export function drawUnknownKind(ctx: DrawingContext, width: number, height: number, kind: string): void {
  drawMessageLines(ctx, width, height, ["⚠ 渲染失败", `未知图类型：${kind}`, "请检查 kind 是否已注册"]);
}

/** The kind of a document that may not be well-formed, as text. */
export function kindOf(diagram: unknown): string {
  const kind = typeof diagram === "object" && diagram !== null ? (diagram as { kind?: unknown }).kind : undefined;
  return typeof kind === "string" ? kind : String(kind);
}

function gridOptionsFor(options: RenderOptions): GridOptions {
  const grid: GridOptions = { ...options.gridOptions };
  const axes = options.showAxes ? options.axesOptions : undefined;
  if (axes) {
    if (grid.origin === undefined) grid.origin = axes.origin;
    if (grid.step === undefined && axes.step !== undefined) grid.step = axes.step;
  }
  return grid;
}

export const OmniDraw = {
  render(diagram: OmniDiagram, canvas: DrawingSurface, options: RenderOptions = {}): void {
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    const dpr = typeof options.dpr === "number" && Number.isFinite(options.dpr) && options.dpr > 0 ? options.dpr : 1;
    const width = canvas.width / dpr;
    const height = canvas.height / dpr;
    ctx.clearRect(0, 0, width, height);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    if (options.background) {
      withState(ctx, () => {
        ctx.fillStyle = options.background as string;
        ctx.fillRect(0, 0, width, height);
      });
    }
    const coord2D = options.viewport ? new Coord2D(width, height, options.viewport) : undefined;
    if (options.showGrid) drawGrid(ctx, width, height, gridOptionsFor(options));
    if (options.showAxes && options.axesOptions) drawAxes(ctx, options.axesOptions);
    const context: RenderContext = { ctx, width, height, coord2D, camera: options.camera };
    const kind = kindOf(diagram);
    const renderer = getRenderer(kind);
    if (!renderer) return drawUnknownKind(ctx, width, height, kind);
    const fit = options.contentTransform;
    if (!fit) return renderer((diagram as OmniDiagram).config ?? {}, context);
    withState(ctx, () => {
      ctx.translate(fit.tx, fit.ty);
      ctx.scale(fit.scale, fit.scale);
      renderer((diagram as OmniDiagram).config ?? {}, context);
    });
  },
};

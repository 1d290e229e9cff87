// The guard every chemistry kind draws through: a config that is not an
// object reads as an empty one (every field at its default), and anything
// that fails while drawing leaves a red notice instead of leaving the renderer.
import { drawCentredNotice, guardedRenderer, NOTICE } from "../engine/core";
import type { DiagramRenderer, RenderContext } from "../engine/core";

export function chemRenderer(draw: (config: Record<string, unknown>, context: RenderContext) => void): DiagramRenderer {
  return guardedRenderer(draw, { failure: (context) => drawCentredNotice(context, "（图形绘制出错）", NOTICE.errorSmall) });
}

// Everything a diagram kind draws with: the registry, the renderer and
// context types, coordinates, text, primitives, grid and axes, and the
// readers for untrusted configs. Kind files import from here rather than
// from the engine's index, which registers the kinds and so imports them.
export * from "./types";
export { Coord2D, rotate3D, project3D } from "./coords";
export { ENGINE_FONT_STACK, fontString, substituteSymbols, parseScriptRuns, drawText, measureText } from "./text";
export type { ScriptLevel, ScriptRun } from "./text";
export {
  drawLine,
  drawArrow,
  drawDoubleArrow,
  drawArc,
  drawCircle,
  drawRect,
  drawPolygon,
  drawRegularPolygon,
  regularPolygonPoints,
  drawSpline,
  traceSpline,
  drawCurve,
} from "./primitives";
export type {
  LineOptions,
  ArrowOptions,
  DoubleArrowOptions,
  ShapeOptions,
  PolygonOptions,
  RegularPolygonOptions,
  SplineOptions,
  CurveOptions,
} from "./primitives";
export { drawGrid, drawAxes, niceStep, formatTick } from "./grid";
export { withState } from "./state";
export { registerRenderer, getRenderer, registeredKinds, registerGroup } from "./registry";
export { OmniDraw, drawUnknownKind, drawMessageLines, kindOf } from "./omniDraw";
export * from "./guards";
export * from "./kindKit";

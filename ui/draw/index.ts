// What other features use of the drawing workspace.
export { drawStore, type DrawState } from "./drawStore";
export { drawApi, chatDrawApi, applyDrawToolResult, type DrawApi } from "./drawApi";
export { DrawCard } from "./DrawCard";
export { MessageDrawCards } from "./MessageDrawCards";
export { DrawFullscreenPanel } from "./DrawFullscreenPanel";
export { GeoGebraCanvas } from "./GeoGebraCanvas";
export type { DrawTab, DrawEngine, DrawScript, StyleOp } from "./types";

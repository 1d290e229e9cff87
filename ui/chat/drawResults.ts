// Where the chat hands a drawing tool's result to the drawing workspace. The
// chat screen supplies the handler once drawing tabs exist; without one, the
// results stay in the tool calls only.

export const DRAW_TOOL_NAMES = ["math_draw", "omnidraw_draw"] as const;
export type DrawToolName = (typeof DRAW_TOOL_NAMES)[number];

/**
 * Applies a drawing tool's parsed result to the drawing tabs of the session
 * and answers the id of a tab it created, if any.
 */
export interface ChatDrawApi {
  applyToolResult(toolName: DrawToolName, result: unknown, sessionId: string): string | undefined | Promise<string | undefined>;
}

export function isDrawTool(name: string): name is DrawToolName {
  return (DRAW_TOOL_NAMES as readonly string[]).includes(name);
}

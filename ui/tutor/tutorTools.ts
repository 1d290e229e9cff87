// The tools the AI tutor can call, in the chat and in the exercise assistant.
// Web search has no service behind it here, so it is not among them.
import { toolRegistry, type ToolDefinition } from "../ai";
import { mathDrawTool, omnidrawDrawTool } from "./drawTools";
import { analyzeWeakpointsTool, searchKnowledgeTool, summarizeNotesTool } from "./lookupTools";
import { generateExerciseTool, generateTaskPlanningTool, gradeAnswerTool } from "./studyTools";

export const TUTOR_TOOLS: readonly ToolDefinition[] = [
  searchKnowledgeTool,
  analyzeWeakpointsTool,
  mathDrawTool,
  omnidrawDrawTool,
  generateTaskPlanningTool,
  generateExerciseTool,
  gradeAnswerTool,
  summarizeNotesTool,
];

export function registerTutorTools(): void {
  for (const tool of TUTOR_TOOLS) toolRegistry.register(tool);
}

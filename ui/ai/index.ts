// The AI client and agent runtime as the rest of the page uses them.

export {
  API_KEY_UNUSABLE,
  apiKeyProblem,
  BASE_URL_NOT_HTTPS,
  BASE_URL_UNPARSABLE,
  baseUrlProblem,
  baseUrlRefusalText,
  chatCompletionsUrl,
  modelsUrl,
  validateBaseUrl,
} from "./endpoint";
export { aiErrorText, mapAiErrorMessage, reasonFromHostError, reasonFromStatus } from "./aiErrorMessage";
export {
  completionFailureText,
  completionTimeLimit,
  GENERATION_CANCELLED,
  GenerationStopped,
  KEY_UNREADABLE,
  NO_USABLE_MODEL,
  requestJsonList,
  stopGeneration,
} from "./jsonCompletion";
export { createProvider, providerRegistry, registerProvider } from "./providers";
export type { ProviderFactory } from "./providers";
export { createOpenAIProvider, streamTimeouts, toWireMessages } from "./openaiProvider";
export { idleText, parseSseChunk, STREAM_CUT_SHORT, STREAM_IDLE, STREAM_SERVICE_ERROR } from "./eventStream";
export { HTML_REPLY, statusErrorText } from "./serverReply";
export { detectProviderKind } from "./providerKind";
export { AgentRunner, MAX_ARGUMENT_DEPTH, MAX_STEPS_PREFIX, maxStepsText, PERMISSION_TIMEOUT_MS } from "./agentRunner";
export type { AgentConfig, AgentEvent, AgentEventHandler, ToolOutcome } from "./agentRunner";
export { toolRegistry, toToolSchemas } from "./toolRegistry";
export type { ToolArgs, ToolContext, ToolDefinition, ToolRegistry } from "./toolRegistry";
export { defaultPermissionPolicy, matchRule, PermissionDecision, PermissionPolicy } from "./permissions";
export type { PermissionCheck, PermissionRule } from "./permissions";
export { assertPathAllowed, isPathInsideWorkspace, normalizePath, SANDBOX_ROOTS } from "./sandbox";
export type * from "./types";

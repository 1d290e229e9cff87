// What a tool is, what it may use, and the registry the agent loop offers.

import type { FetchLike, JsonSchema, ToolSchema } from "./types";

export type ToolArgs = Record<string, unknown>;

type MaybePromise<T> = T | Promise<T>;

/**
 * What a tool may use; the calling screen builds it for each turn. The file
 * functions refuse paths outside the sandbox with "Path not allowed: <path>".
 * Tools see the model's provider, name and base URL, never its key.
 */
export interface ToolContext {
  db: {
    searchKnowledge(query: string, subject?: string): MaybePromise<readonly unknown[]>;
    getWeakPoints(): MaybePromise<readonly unknown[]>;
  };
  settings: { activeProvider: string; activeModel: string; baseUrl: string };
  fs: {
    readTextFile(path: string): Promise<string>;
    writeTextFile(path: string, text: string): Promise<void>;
  };
  fetch: FetchLike;
}

export interface ToolDefinition {
  name: string;
  description: string;
  schema: JsonSchema;
  meta: { requiresApproval: boolean };
  readOnly: boolean;
  /** `signal` ends with the turn: a tool that would still change something checks it first. */
  execute(args: ToolArgs, context: ToolContext, signal?: AbortSignal): Promise<string | { content: string }>;
}

export interface ToolRegistry {
  getTool(name: string): ToolDefinition | undefined;
  listTools(): ToolDefinition[];
  /** Adds a tool, or replaces the one registered under its name. */
  register(tool: ToolDefinition): void;
}

// The tools of the page, by name, in the order they were first registered.
// The shell registers them at start-up.
const registered = new Map<string, ToolDefinition>();

export const toolRegistry: ToolRegistry = {
  getTool: (name) => registered.get(name),
  listTools: () => [...registered.values()],
  register: (tool) => {
    registered.set(tool.name, tool);
  },
};

/** The tool specifications as the model receives them. */
export function toToolSchemas(tools: readonly ToolDefinition[] = toolRegistry.listTools()): ToolSchema[] {
  return tools.map((tool) => ({
    type: "function",
    function: {
      name: tool.name,
      description: tool.meta.requiresApproval ? `${tool.description} [需要用户确认]` : tool.description,
      parameters: tool.schema,
    },
  }));
}

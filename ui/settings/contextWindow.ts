// Context-window sizes of well-known models, and the estimate from a model name.
// Row order matters: the first row that matches by substring wins, so a more
// general name placed before a more specific one shadows it on purpose.

export type ContextWindowTable = readonly (readonly [name: string, tokens: number])[];

export const PROBE_CONTEXT_WINDOWS: ContextWindowTable = [
  ["deepseek-v4-flash", 1000000],
  ["deepseek-v4-pro", 1000000],
  ["deepseek-v4", 1000000],
  ["deepseek-v3", 128000],
  ["deepseek-r1", 128000],
  ["deepseek-r1-0528", 128000],
  ["deepseek-coder", 128000],
  ["deepseek-coder-v2", 128000],
  ["deepseek-chat", 128000],
  ["deepseek-reasoner", 128000],

  ["gpt-4o", 128000],
  ["gpt-4o-mini", 128000],
  ["gpt-4-turbo", 128000],
  ["gpt-4", 8192],
  ["gpt-4-32k", 32768],
  ["gpt-3.5-turbo", 16385],
  ["gpt-3.5-turbo-16k", 16385],
  ["o1", 200000],
  ["o1-mini", 128000],
  ["o3-mini", 200000],

  ["claude-3.5-sonnet", 200000],
  ["claude-3.5-haiku", 200000],
  ["claude-3-opus", 200000],
  ["claude-3-sonnet", 200000],
  ["claude-3-haiku", 200000],
  ["claude-4-sonnet", 200000],
  ["claude-4-opus", 200000],

  ["gemini-2.5-flash", 1000000],
  ["gemini-2.5-pro", 2000000],
  ["gemini-2.0-flash", 1000000],
  ["gemini-2.0-pro", 2000000],
  ["gemini-1.5-pro", 2000000],
  ["gemini-1.5-flash", 1000000],
  ["gemini-1.0-pro", 32768],
  ["gemini-pro", 32768],

  ["qwen-max", 32768],
  ["qwen-plus", 131072],
  ["qwen-turbo", 1000000],
  ["qwen2.5", 131072],
  ["qwen3", 131072],

  ["glm-4", 128000],
  ["glm-4-plus", 128000],
  ["glm-4-flash", 128000],
  ["ernie-4.0", 8192],
  ["ernie-4.0-turbo", 128000],

  ["moonshot-v1", 128000],
  ["moonshot-v1-8k", 8192],
  ["moonshot-v1-32k", 32768],
  ["moonshot-v1-128k", 128000],
  ["yi-large", 32768],
  ["yi-medium", 16384],
  ["minimax-abab6.5", 245760],
  ["doubao-pro", 128000],
  ["doubao-lite", 128000],

  ["llama-3", 8192],
  ["llama-3.1", 128000],
  ["llama-3.2", 128000],
  ["llama-3.3", 128000],
  ["llama-4", 128000],
  ["mistral-large", 128000],
  ["mistral-medium", 32768],
  ["mistral-small", 32768],
  ["mixtral-8x7b", 32768],
  ["mixtral-8x22b", 65536],
];

export const ADD_CONTEXT_WINDOWS: ContextWindowTable = [
  ["deepseek-v4-pro", 1000000],
  ["deepseek-v4-flash", 1000000],
  ["deepseek-v4", 1000000],
  ["deepseek-flash", 1000000],
  ["deepseek-v3", 128000],
  ["deepseek-r1", 128000],
  ["deepseek-r1-0528", 128000],
  ["deepseek-coder", 128000],
  ["deepseek-coder-v2", 128000],

  ["gpt-4o", 128000],
  ["gpt-4o-mini", 128000],
  ["gpt-4-turbo", 128000],
  ["gpt-4", 8192],
  ["gpt-4-32k", 32768],
  ["gpt-3.5-turbo", 16385],
  ["gpt-3.5-turbo-16k", 16385],
  ["o1", 200000],
  ["o1-mini", 128000],
  ["o3-mini", 200000],

  ["claude-3.5-sonnet", 200000],
  ["claude-3.5-haiku", 200000],
  ["claude-3-opus", 200000],
  ["claude-3-sonnet", 200000],
  ["claude-3-haiku", 200000],

  ["gemini-2.0-flash", 1000000],
  ["gemini-2.0-pro", 2000000],
  ["gemini-1.5-pro", 2000000],
  ["gemini-1.5-flash", 1000000],
  ["gemini-1.0-pro", 32768],

  ["qwen-max", 32768],
  ["qwen-plus", 131072],
  ["qwen-turbo", 1000000],
  ["qwen2.5", 131072],
  ["qwen3", 131072],

  ["glm-4.7", 128000],
  ["glm-4.7-flash", 128000],
  ["glm-4", 128000],
  ["glm-4-plus", 128000],
  ["glm-4-flash", 128000],
  ["ernie-4.0", 8192],
  ["ernie-4.0-turbo", 128000],

  ["moonshot-v1", 128000],
  ["moonshot-v1-8k", 8192],
  ["moonshot-v1-32k", 32768],
  ["moonshot-v1-128k", 128000],
  ["yi-large", 32768],
  ["yi-medium", 16384],
  ["minimax-abab6.5", 245760],
  ["doubao-pro", 128000],
  ["doubao-lite", 128000],

  ["llama-3", 8192],
  ["llama-3.1", 128000],
  ["llama-3.2", 128000],
  ["llama-3.3", 128000],
  ["llama-4", 128000],
  ["mistral-large", 128000],
  ["mistral-medium", 32768],
  ["mistral-small", 32768],
  ["mixtral-8x7b", 32768],
  ["mixtral-8x22b", 65536],
];

type FamilyRule = readonly [fragments: readonly string[], tokens: number];

// The two tables differ only in where "kimi" is recognised.
const PROBE_FAMILY_RULES: readonly FamilyRule[] = [
  [["deepseek"], 128000],
  [["gpt-3.5"], 16385],
  [["claude"], 200000],
  [["gemini"], 1000000],
  [["qwen"], 131072],
  [["glm", "ernie", "moonshot", "llama", "kimi"], 128000],
  [["mistral", "mixtral"], 32768],
  [["doubao"], 128000],
  [["yi-"], 32768],
  [["minimax"], 245760],
];

const ADD_FAMILY_RULES: readonly FamilyRule[] = [
  [["deepseek"], 128000],
  [["gpt-3.5"], 16385],
  [["claude"], 200000],
  [["gemini"], 1000000],
  [["qwen"], 131072],
  [["glm", "ernie", "moonshot", "llama"], 128000],
  [["mistral", "mixtral"], 32768],
  [["doubao"], 128000],
  [["yi-"], 32768],
  [["minimax"], 245760],
  [["kimi"], 128000],
];

const FALLBACK_CONTEXT_WINDOW = 8192;

export function normaliseModelName(modelName: string): string {
  return modelName.toLowerCase().trim();
}

function estimate(modelName: string, table: ContextWindowTable, rules: readonly FamilyRule[]): number {
  const name = normaliseModelName(modelName);
  const exact = table.find(([row]) => row === name);
  if (exact) return exact[1];
  const partial = table.find(([row]) => name.includes(row) || row.includes(name));
  if (partial) return partial[1];
  const family = rules.find(([fragments]) => fragments.some((fragment) => name.includes(fragment)));
  return family ? family[1] : FALLBACK_CONTEXT_WINDOW;
}

/** The estimate the connection probe falls back on. */
export function estimateContextWindow(modelName: string): number {
  return estimate(modelName, PROBE_CONTEXT_WINDOWS, PROBE_FAMILY_RULES);
}

/** The estimate given to a model added without a usable context window. */
export function estimateInitialContextWindow(modelName: string): number {
  return estimate(modelName, ADD_CONTEXT_WINDOWS, ADD_FAMILY_RULES);
}

/** Whether the name (lower-cased, trimmed) is exactly a row of the probe's table. */
export function isKnownModelName(modelName: string): boolean {
  const name = normaliseModelName(modelName);
  return PROBE_CONTEXT_WINDOWS.some(([row]) => row === name);
}

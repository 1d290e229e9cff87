// The provider factories by kind. Every kind is served by the same client.

import { createOpenAIProvider } from "./openaiProvider";
import type { ChatProvider, ProviderConfig, ProviderKind } from "./types";

export type ProviderFactory = (config: ProviderConfig) => ChatProvider;

export const providerRegistry = new Map<ProviderKind, ProviderFactory>();

export function registerProvider(kind: ProviderKind, factory: ProviderFactory): void {
  providerRegistry.set(kind, factory);
}

const BUILT_IN_KINDS: readonly ProviderKind[] = [
  "openai",
  "deepseek",
  "zhipu",
  "minimax",
  "moonshot",
  "dashscope",
  "ernie",
  "doubao",
  "yi",
  "siliconflow",
  "ollama",
];

for (const kind of BUILT_IN_KINDS) registerProvider(kind, createOpenAIProvider);

/**
 * The client for a model configuration. It raises "Invalid baseUrl: ..." or
 * "Production requires HTTPS, got: ..." for a base URL it refuses.
 */
export function createProvider(config: ProviderConfig): ChatProvider {
  return createOpenAIProvider(config);
}

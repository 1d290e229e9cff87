// One configured AI model: an OpenAI-compatible endpoint, its protected key
// and the model identifier sent to it.

export type ConnectionStatus = "untested" | "connected" | "disconnected";

export interface ModelConfig {
  id: string;
  name: string;
  modelName: string;
  baseUrl: string;
  /** The key in protected form (see keyCodec); empty when none. */
  apiKeyEncoded: string;
  enabled: boolean;
  connectionStatus: ConnectionStatus;
  contextWindow: number;
  providerKind: string;
}

/** The column's default: what a row without a context window stands for, and "not set" when a model is added. */
export const DEFAULT_CONTEXT_WINDOW = 8000;

/** A model to add: everything but the id; a missing, 0 or 8000 context window is estimated. */
export type NewModelConfig = Omit<ModelConfig, "id" | "contextWindow"> & { contextWindow?: number | null };

export type ModelPatch = Partial<Omit<ModelConfig, "id">>;

export const CONNECTION_STATUSES: readonly ConnectionStatus[] = ["untested", "connected", "disconnected"];

// The active model of the planning tests: the scripted server on loopback.
import { settingsStore, type ModelConfig } from "../../settings";

export function choosePlanningModel(baseUrl: string, fields: Partial<ModelConfig> = {}): void {
  const model: ModelConfig = {
    id: "m1",
    name: "测试模型",
    modelName: "plan-model",
    baseUrl,
    // An older plain-Base64 key, which decodes without the secret store.
    apiKeyEncoded: btoa("sk-plan"),
    enabled: true,
    connectionStatus: "connected",
    contextWindow: 8000,
    providerKind: "ollama",
    ...fields,
  };
  settingsStore.setState({ models: [model], activeModelId: model.id });
}

// The quick templates of the add-model dialog. Each fills the display name,
// the base address and the model name; the key is always typed by the user.

export interface ModelTemplate {
  name: string;
  baseUrl: string;
  modelName: string;
}

export const MODEL_TEMPLATES: readonly ModelTemplate[] = Object.freeze([
  { name: "DeepSeek V4 Pro", baseUrl: "https://api.deepseek.com", modelName: "deepseek-v4-pro" },
  { name: "DeepSeek V4 Flash", baseUrl: "https://api.deepseek.com", modelName: "deepseek-v4-flash" },
  { name: "DeepSeek R1", baseUrl: "https://api.deepseek.com", modelName: "deepseek-reasoner" },
  { name: "GLM 4.7", baseUrl: "https://open.bigmodel.cn/api/paas/v4", modelName: "glm-4.7" },
  { name: "GLM 4.7 Flash", baseUrl: "https://open.bigmodel.cn/api/paas/v4", modelName: "glm-4.7-flash" },
  { name: "GPT-4o", baseUrl: "https://api.openai.com/v1", modelName: "gpt-4o" },
  { name: "GPT-4o-mini", baseUrl: "https://api.openai.com/v1", modelName: "gpt-4o-mini" },
  {
    name: "Gemini 2.0 Flash",
    baseUrl: "https://generativelanguage.googleapis.com/v1beta",
    modelName: "gemini-2.0-flash",
  },
  { name: "Claude 3.5 Sonnet", baseUrl: "https://api.anthropic.com/v1", modelName: "claude-3.5-sonnet" },
  { name: "Qwen 2.5", baseUrl: "https://dashscope.aliyuncs.com/compatible-mode/v1", modelName: "qwen2.5" },
  { name: "Moonshot", baseUrl: "https://api.moonshot.cn/v1", modelName: "moonshot-v1" },
  { name: "Ollama 本地", baseUrl: "http://127.0.0.1:11434/v1", modelName: "qwen2.5" },
].map((template) => Object.freeze(template)));

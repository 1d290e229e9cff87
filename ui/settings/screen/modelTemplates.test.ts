import { describe, expect, it } from "vitest";
import { modelsUrl, validateBaseUrl } from "../../ai/endpoint";
import { MODEL_TEMPLATES } from "./modelTemplates";

describe("MODEL_TEMPLATES", () => {
  it("lists the twelve templates in order with their model names and address paths", () => {
    expect(
      MODEL_TEMPLATES.map(({ name, baseUrl, modelName }) => [name, new URL(baseUrl).pathname, modelName]),
    ).toEqual([
      ["DeepSeek V4 Pro", "/", "deepseek-v4-pro"],
      ["DeepSeek V4 Flash", "/", "deepseek-v4-flash"],
      ["DeepSeek R1", "/", "deepseek-reasoner"],
      ["GLM 4.7", "/api/paas/v4", "glm-4.7"],
      ["GLM 4.7 Flash", "/api/paas/v4", "glm-4.7-flash"],
      ["GPT-4o", "/v1", "gpt-4o"],
      ["GPT-4o-mini", "/v1", "gpt-4o-mini"],
      ["Gemini 2.0 Flash", "/v1beta", "gemini-2.0-flash"],
      ["Claude 3.5 Sonnet", "/v1", "claude-3.5-sonnet"],
      ["Qwen 2.5", "/compatible-mode/v1", "qwen2.5"],
      ["Moonshot", "/v1", "moonshot-v1"],
      ["Ollama 本地", "/v1", "qwen2.5"],
    ]);
    // A path-less address is written without the trailing slash the URL parser adds.
    expect(MODEL_TEMPLATES[0].baseUrl).toBe("https://api.deepseek.com");
  });

  it("uses https for every provider and plain http on this machine only for Ollama", () => {
    const ollama = MODEL_TEMPLATES.find((template) => template.name === "Ollama 本地")!;
    expect(ollama.baseUrl).toBe("http://127.0.0.1:11434/v1");
    for (const template of MODEL_TEMPLATES.filter((entry) => entry !== ollama)) {
      expect(new URL(template.baseUrl).protocol, template.name).toBe("https:");
    }
    for (const template of MODEL_TEMPLATES) expect(() => validateBaseUrl(template.baseUrl)).not.toThrow();
    expect(modelsUrl(ollama.baseUrl)).toBe("http://127.0.0.1:11434/v1/models");
  });
});

import { describe, expect, it } from "vitest";
import {
  API_KEY_UNUSABLE,
  apiKeyProblem,
  BASE_URL_NOT_HTTPS,
  BASE_URL_UNPARSABLE,
  baseUrlIpv6LoopbackText,
  baseUrlProblem,
  baseUrlRefusalText,
  chatCompletionsUrl,
  modelsUrl,
  validateBaseUrl,
} from "./endpoint";
import { createOpenAIProvider } from "./openaiProvider";
import { detectProviderKind } from "./providerKind";
import { createProvider, providerRegistry } from "./providers";

describe("endpoint rule", () => {
  it.each([
    ["https://api.example.com", "https://api.example.com/v1/chat/completions", "https://api.example.com/v1/models"],
    ["https://api.example.com/", "https://api.example.com/v1/chat/completions", "https://api.example.com/v1/models"],
    ["https://api.example.com/v1", "https://api.example.com/v1/chat/completions", "https://api.example.com/v1/models"],
    ["https://api.example.com/v1//", "https://api.example.com/v1/chat/completions", "https://api.example.com/v1/models"],
    ["https://open.bigmodel.cn/api/paas/v4", "https://open.bigmodel.cn/api/paas/v4/chat/completions", "https://open.bigmodel.cn/api/paas/v4/models"],
    ["https://ark.example.com/api/v3/", "https://ark.example.com/api/v3/chat/completions", "https://ark.example.com/api/v3/models"],
    ["https://x.example/v12", "https://x.example/v12/chat/completions", "https://x.example/v12/models"],
    ["https://x.example/v1beta", "https://x.example/v1beta/v1/chat/completions", "https://x.example/v1beta/v1/models"],
    ["https://x.example/api", "https://x.example/api/v1/chat/completions", "https://x.example/api/v1/models"],
    ["https://x.example/v", "https://x.example/v/v1/chat/completions", "https://x.example/v/v1/models"],
    ["https://x.example/v1/openai", "https://x.example/v1/openai/v1/chat/completions", "https://x.example/v1/openai/v1/models"],
    ["http://localhost:11434/v1", "http://localhost:11434/v1/chat/completions", "http://localhost:11434/v1/models"],
  ])("%s", (base, chat, models) => {
    expect(chatCompletionsUrl(base)).toBe(chat);
    expect(modelsUrl(base)).toBe(models);
  });
});

describe("validateBaseUrl", () => {
  it.each([
    "https://api.openai.com/v1",
    "HTTPS://API.EXAMPLE.COM/v1",
    "http://localhost:11434/v1",
    "http://LOCALHOST:8080",
    "http://127.0.0.1:8000/v1",
    "https://[::1]:8443/v1",
  ])("accepts %s", (base) => {
    expect(validateBaseUrl(base)).toBeInstanceOf(URL);
    expect(baseUrlProblem(base)).toBeNull();
  });

  it.each([
    ["not a url", "Invalid baseUrl: not a url"],
    ["", "Invalid baseUrl: "],
    ["api.openai.com/v1", "Invalid baseUrl: api.openai.com/v1"],
    ["http://api.example.com/v1", "Production requires HTTPS, got: http:"],
    ["http://192.168.1.5:11434", "Production requires HTTPS, got: http:"],
    ["http://0.0.0.0:11434", "Production requires HTTPS, got: http:"],
    ["http://localhost.example.com", "Production requires HTTPS, got: http:"],
    ["http://127.0.0.1.nip.io", "Production requires HTTPS, got: http:"],
    ["http://localhost@example.com/v1", "Production requires HTTPS, got: http:"],
    ["ftp://localhost/v1", "Production requires HTTPS, got: ftp:"],
    ["file:///etc/passwd", "Production requires HTTPS, got: file:"],
  ])("refuses %j", (base, message) => {
    expect(() => validateBaseUrl(base)).toThrow(new Error(message));
    expect(() => createProvider({ baseUrl: base, apiKey: "k", model: "m", contextWindow: 1 })).toThrow(message);
    // The screens say the same in Chinese, whether they check first or meet the client's refusal.
    const chinese = message.startsWith("Invalid") ? BASE_URL_UNPARSABLE : BASE_URL_NOT_HTTPS;
    expect(baseUrlProblem(base)).toBe(chinese);
    expect(baseUrlRefusalText(message)).toBe(chinese);
  });

  // The page's content policy has no form for an IPv6 address, so the web
  // engine would refuse the request after the key had been handed to it.
  it.each([
    ["http://[::1]:11434", "http://localhost:11434"],
    ["http://[::1]:11434/v1/", "http://localhost:11434/v1"],
    ["http://[0:0:0:0:0:0:0:1]:8000/api/v3", "http://localhost:8000/api/v3"],
    ["http://[::1]", "http://localhost"],
  ])("refuses %s and names %s instead", (base, localhost) => {
    const message = `The IPv6 loopback cannot be reached, use: ${localhost}`;
    expect(() => validateBaseUrl(base)).toThrow(new Error(message));
    expect(() => createProvider({ baseUrl: base, apiKey: "k", model: "m", contextWindow: 1 })).toThrow(message);
    expect(baseUrlProblem(base)).toBe(baseUrlIpv6LoopbackText(localhost));
    expect(baseUrlRefusalText(message)).toBe(baseUrlIpv6LoopbackText(localhost));
    expect(baseUrlIpv6LoopbackText(localhost)).toContain(`请改用 ${localhost}`);
  });

  it("has no Chinese text for other failures", () => {
    expect(baseUrlRefusalText("fetch failed")).toBeNull();
  });
});

describe("apiKeyProblem", () => {
  it.each([
    ["a plain key", "sk-abc_DEF.123", null],
    ["a key with a space inside", "Bearer-ish key", null],
    ["an emoji", "sk-abc🔑", API_KEY_UNUSABLE],
    ["Chinese characters", "密钥", API_KEY_UNUSABLE],
    ["a full-width letter", "sk－abc", API_KEY_UNUSABLE],
    ["a line break", "sk-abc\nX-Other: 1", API_KEY_UNUSABLE],
    ["a Latin-1 letter", "sk-abcé", API_KEY_UNUSABLE],
  ])("%s", (_name, key, problem) => {
    expect(apiKeyProblem(key)).toBe(problem);
  });

  it("keeps the client from sending a key that cannot go into a header", () => {
    expect(() => createProvider({ baseUrl: "https://api.example.com", apiKey: "sk-🔑", model: "m", contextWindow: 1 })).toThrow(
      new Error(API_KEY_UNUSABLE),
    );
  });
});

describe("provider kinds", () => {
  it.each([
    ["http://localhost:11434/v1", "ollama"],
    ["http://127.0.0.1:8080", "ollama"],
    ["https://0.0.0.0", "ollama"],
    ["https://my-ollama.example.net/v1", "ollama"],
    ["https://API.DeepSeek.com", "deepseek"],
    ["https://open.bigmodel.cn/api/paas/v4", "zhipu"],
    ["https://api.minimax.chat/v1", "minimax"],
    ["https://api.moonshot.cn/v1", "moonshot"],
    ["https://dashscope.aliyuncs.com/compatible-mode/v1", "dashscope"],
    ["https://qianfan.baidubce.com/v2", "ernie"],
    ["https://ark.cn-beijing.volces.com/api/v3", "doubao"],
    ["https://api.lingyiwanwu.com/v1", "yi"],
    ["https://api.siliconflow.cn/v1", "siliconflow"],
    ["https://api.openai.com/v1", "openai"],
    ["https://models.example.org", "openai"],
    ["not a url", "openai"],
  ])("%s is %s", (base, kind) => {
    expect(detectProviderKind(base)).toBe(kind);
  });

  it("registers the eleven kinds with the one client, and createProvider names the kind", () => {
    expect([...providerRegistry.keys()]).toEqual([
      "openai", "deepseek", "zhipu", "minimax", "moonshot", "dashscope", "ernie", "doubao", "yi", "siliconflow", "ollama",
    ]);
    expect(new Set(providerRegistry.values())).toEqual(new Set([createOpenAIProvider]));
    const config = { apiKey: "k", model: "m", contextWindow: 1 };
    expect(createProvider({ ...config, baseUrl: "https://api.deepseek.com" }).kind).toBe("deepseek");
    expect(createProvider({ ...config, baseUrl: "http://127.0.0.1:1/v1" }).kind).toBe("ollama");
  });
});

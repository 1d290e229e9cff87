import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { API_KEY_UNUSABLE } from "../ai/endpoint";
import { probeModel, type ProbeResult } from "./probe";
import { json, startModelListServer, type ModelListServer, type Responder } from "./testing/modelListServer";

let server: ModelListServer;

// Waits on the real event loop: vi.waitFor would advance the fake clock.
async function untilRequested(count: number): Promise<void> {
  const giveUpAt = Date.now() + 5000;
  while (server.requests.length < count && Date.now() < giveUpAt) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  expect(server.requests).toHaveLength(count);
}

beforeAll(async () => {
  server = await startModelListServer();
});
afterAll(() => server.close());
afterEach(() => {
  server.requests.length = 0;
});

describe("model-list address", () => {
  it.each([
    ["/v1", "/v1/models"],
    ["/v1/", "/v1/models"],
    ["/v1///", "/v1/models"],
    ["/api/paas/v4", "/api/paas/v4/models"],
    ["/v1beta", "/v1beta/v1/models"],
    ["", "/v1/models"],
    ["/", "/v1/models"],
  ])("base path %j asks %s, with the key as a bearer token", async (basePath, path) => {
    server.respondWith(json(200, { data: [{ id: "gpt-4o", context_window: 128000 }] }));
    await probeModel(`${server.origin}${basePath}`, "sk-probe", "gpt-4o");
    expect(server.requests).toEqual([
      { method: "GET", path, authorization: "Bearer sk-probe", contentType: "application/json" },
    ]);
  });
});

describe("probeModel", () => {
  const success = (contextWindow: number, source: ProbeResult["source"] = "api"): ProbeResult => ({
    ok: true,
    contextWindow,
    error: "",
    source,
  });
  const cases: [string, string, Responder, ProbeResult][] = [
    ["a known model within half of its table value", "deepseek-chat",
      json(200, { data: [{ id: "deepseek-chat", max_tokens: 64000 }] }), success(64000)],
    ["a known model far below its table value", "deepseek-chat",
      json(200, { data: [{ id: "deepseek-chat", max_tokens: 32768 }] }), success(128000)],
    ["a known model far above its table value", "deepseek-chat",
      json(200, { data: [{ id: "deepseek-chat", max_tokens: 200000 }] }), success(128000)],
    ["an unknown model with the server's value", "acme-large",
      json(200, { data: [{ id: "acme-large", max_tokens: 8192 }] }), success(8192)],
    ["max_tokens 0 ends the search before context_window", "acme-large",
      json(200, { data: [{ id: "acme-large", max_tokens: 0, context_window: 131072 }] }),
      { ok: true, contextWindow: 8192, error: "API 未提供上下文窗口，已使用启发式估计", source: "heuristic" }],
    ["no context length on a known model", "gpt-4o",
      json(200, { data: [{ id: "gpt-4o" }] }),
      { ok: true, contextWindow: 128000, error: "API 未提供上下文窗口，已使用启发式估计", source: "hardcoded" }],
    ["null members are skipped in field order", "acme-large",
      json(200, { data: [{ id: "acme-large", max_tokens: null, context_window: 5000, max_model_len: 9000 }] }),
      success(5000)],
    ["a later field when the earlier are absent", "acme-large",
      json(200, { data: [{ id: "acme-large", max_position_embeddings: 4096 }] }), success(4096)],
    ["an entry without id matches every name", "anything-at-all",
      json(200, { data: [{ context_length: 4000 }] }), success(4000)],
    ["ids match by containment either way, case-insensitive", "Acme-Large",
      json(200, { data: [{ id: "other" }, { id: "vendor/ACME-LARGE-v2", max_input_tokens: 3000 }] }), success(3000)],
    ["the models member when data is null", "acme-large",
      json(200, { data: null, models: [{ id: "acme-large", max_context_length: 7000 }] }), success(7000)],
    ["an unlisted known model", "gpt-4o",
      json(200, { data: [{ id: "claude-3-opus" }] }),
      { ok: true, contextWindow: 128000, error: 'API 未列出模型 "gpt-4o"，已使用启发式估计', source: "hardcoded" }],
    ["an unlisted unknown model", "acme-large",
      json(200, {}),
      { ok: true, contextWindow: 8192, error: 'API 未列出模型 "acme-large"，已使用启发式估计', source: "heuristic" }],
    ["401 for a known model", "gpt-4o",
      json(401, { error: "no" }, "Unauthorized"),
      { ok: false, contextWindow: 128000, error: "API 密钥无效或没有访问权限（HTTP 401）", source: "hardcoded" }],
    ["401 for an unknown model", "acme-large",
      json(401, { error: "no" }, "Unauthorized"),
      { ok: false, contextWindow: null, error: "API 密钥无效或没有访问权限（HTTP 401）", source: "none" }],
    ["an error status without status text", "acme-large",
      json(500, "oops"),
      { ok: false, contextWindow: null, error: "服务器出错（HTTP 500），请稍后重试", source: "none" }],
    ["404: a base address without the model list", "acme-large",
      json(404, "no such path", "Not Found"),
      { ok: false, contextWindow: null, error: "地址不对：服务器上没有模型列表接口（HTTP 404），请检查 API 地址", source: "none" }],
    ["a list member that is not a list", "gpt-4o",
      json(200, { data: { id: "gpt-4o" } }),
      { ok: false, contextWindow: 128000, error: "请求失败：模型列表格式无效", source: "hardcoded" }],
  ];

  it.each(cases)("%s", async (_title, modelName, responder, expected) => {
    server.respondWith(responder);
    expect(await probeModel(`${server.origin}/v1`, "sk-test", modelName)).toEqual(expected);
  });

  it("reports a body that is not JSON as a failed request", async () => {
    server.respondWith(json(200, "<html>not json</html>"));
    const result = await probeModel(server.origin, "sk-test", "acme-large");
    expect(result).toMatchObject({ ok: false, contextWindow: null, source: "none" });
    expect(result.error).toMatch(/^请求失败：.+/);
  });

  it("reports an unreachable server, keeping the table value of a known model", async () => {
    const closed = await startModelListServer();
    await closed.close();
    const result = await probeModel(closed.origin, "sk-test", "deepseek-chat");
    expect(result).toMatchObject({ ok: false, contextWindow: 128000, source: "hardcoded" });
    expect(result.error).toBe(`无法连接到 ${new URL(closed.origin).host}：服务没有运行，或地址、端口不对`);
  });

  it("refuses a base address the validator rejects without sending the key", async () => {
    const result = await probeModel(server.origin.replace("http:", "ftp:"), "sk-test", "gpt-4o");
    expect(result).toMatchObject({ ok: false, contextWindow: 128000, source: "hardcoded" });
    expect(result.error).toMatch(/^请求失败：.+/);
    expect(server.requests).toEqual([]);
  });

  it("says what is wrong with a key that cannot be sent, without repeating it and without a request", async () => {
    for (const key of ["sk-secret-value\nsecond-line", "sk-secret-value🔑"]) {
      const result = await probeModel(server.origin, key, "acme-large");
      expect(result).toMatchObject({ ok: false, error: API_KEY_UNUSABLE });
      expect(result.error).not.toContain("sk-secret-value");
    }
    expect(server.requests).toEqual([]);
  });

  it.each<[string, Responder]>([
    ["headers", () => undefined],
    ["body", (_request, response) => {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.write('{"data": [');
    }],
  ])("gives up after 8000 ms when the server stalls in its %s", async (_part, responder) => {
    server.respondWith(responder);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      let settled: ProbeResult | undefined;
      const pending = probeModel(server.origin, "sk-test", "deepseek-chat").then((result) => {
        settled = result;
        return result;
      });
      await untilRequested(1);
      await vi.advanceTimersByTimeAsync(7990);
      expect(settled).toBeUndefined();
      await vi.advanceTimersByTimeAsync(20);
      expect(await pending).toEqual({
        ok: false,
        contextWindow: 128000,
        error: "请求失败：连接超时",
        source: "hardcoded",
      });
    } finally {
      vi.useRealTimers();
    }
  });
});

// The page's content policy has no form for an IPv6 address: the engine
// would refuse the request after the key was handed to it.
describe("probeModel on http://[::1]", () => {
  it("sends nothing to a model server on ::1 given as http://[::1]", async () => {
    const paths: string[] = [];
    const server = createServer((request, response) => {
      paths.push(request.url ?? "");
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ data: [{ id: "qwen2.5", context_length: 32768 }] }));
    });
    await new Promise<void>((resolve) => server.listen(0, "::1", resolve));
    try {
      const { port } = server.address() as AddressInfo;
      const refused = await probeModel(`http://[::1]:${port}/v1`, "sk-local", "qwen2.5");
      expect(refused.ok).toBe(false);
      expect(refused.error).toContain(`http://localhost:${port}/v1`);
      expect(paths).toEqual([]);
    } finally {
      await new Promise((resolve) => server.close(resolve));
    }
  });
});

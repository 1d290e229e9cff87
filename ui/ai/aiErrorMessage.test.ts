import { describe, expect, it } from "vitest";
import { aiErrorText, mapAiErrorMessage } from "./aiErrorMessage";
import { API_KEY_UNUSABLE, BASE_URL_NOT_HTTPS, BASE_URL_UNPARSABLE } from "./endpoint";
import { STREAM_CUT_SHORT, STREAM_SERVICE_ERROR } from "./eventStream";

describe("mapAiErrorMessage", () => {
  it.each<[string, unknown, string]>([
    ["an aborted request", new Error("The operation was aborted."), "请求已取消"],
    ["AbortError in any case", "ABORTERROR", "请求已取消"],
    ["Failed to fetch", new Error("Failed to fetch"), "网络连接失败，请检查网络"],
    ["a WebKit load failure", "Load failed", "网络连接失败，请检查网络"],
    ["a name that does not resolve", "net::ERR_NAME_NOT_RESOLVED", "网络连接失败，请检查网络"],
    ["HTTP 401", new Error("HTTP 401 Unauthorized"), "API Key 无效或已过期，请在设置中检查"],
    ["HTTP 403", "http 403", "无权限访问该模型"],
    ["HTTP 429", "HTTP 429 Too Many Requests", "请求过于频繁，请稍后重试"],
    ["HTTP 502", "HTTP 502 Bad Gateway", "服务暂时不可用，请稍后重试"],
    ["HTTP 404 falls through", "HTTP 404 Not Found", "请求失败，请重试"],
    ["the client's own 401 text", "API Key 无效", "API Key 无效或已过期，请在设置中检查"],
    ["the client's own 403 text", "无访问权限", "无权限访问该模型"],
    ["the client's own 429 text", "请求过于频繁，请稍后重试", "请求过于频繁，请稍后重试"],
    ["the client's own 5xx text", "服务暂时不可用，请稍后重试", "服务暂时不可用，请稍后重试"],
    ["the client's generic text", "请求失败", "请求失败，请重试"],
    ["something else", new Error("boom"), "请求失败，请重试"],
    ["not text and no error", { status: 401 }, "请求失败，请重试"],
    ["nothing", undefined, "请求失败，请重试"],
  ])("%s", (_name, error, text) => {
    expect(mapAiErrorMessage(error)).toBe(text);
  });
});

describe("aiErrorText", () => {
  it.each<[string, unknown, string]>([
    ["the client's 401 text", "API Key 无效", "API Key 无效"],
    ["the client's 403 text", new Error("无访问权限"), "无访问权限"],
    ["the client's generic status text", "请求失败", "请求失败"],
    ["a reply cut short", STREAM_CUT_SHORT, STREAM_CUT_SHORT],
    ["the service's own message", `${STREAM_SERVICE_ERROR}model overloaded`, `${STREAM_SERVICE_ERROR}model overloaded`],
    ["a key that cannot be sent", new Error(API_KEY_UNUSABLE), API_KEY_UNUSABLE],
    ["a refused plain-http address", new Error("Production requires HTTPS, got: http:"), BASE_URL_NOT_HTTPS],
    ["a refused unparsable address", "Invalid baseUrl: api.example.com", BASE_URL_UNPARSABLE],
    ["a transport's raw text", "Load failed", "网络连接失败，请检查网络"],
    ["a status number in a raw text", "HTTP 401 Unauthorized", "API Key 无效或已过期，请在设置中检查"],
    ["a text that only holds a client text", "错误：API Key 无效", "API Key 无效或已过期，请在设置中检查"],
    ["something else", new Error("boom"), "请求失败，请重试"],
  ])("%s", (_name, error, text) => {
    expect(aiErrorText(error)).toBe(text);
  });
});

import { describe, expect, it } from "vitest";
import { mapAiErrorMessage } from "./aiErrorMessage";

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

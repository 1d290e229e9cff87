import { describe, expect, it } from "vitest";
import { BridgeError } from "../bridge/bridgeError";
import { aiErrorText, mapAiErrorMessage, reasonFromHostError, reasonFromStatus } from "./aiErrorMessage";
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

describe("why the host could not reach a model server", () => {
  const fromHost = (reason: string) => new BridgeError("failed", `plugin:http|fetch_send: ${reason}`, "plugin:http|fetch_send");
  it.each<[string, unknown, string]>([
    ["a name that does not resolve", fromHost("request to https://h/ failed: Could not resolve host: h"), "找不到服务器 h：请检查地址拼写和网络连接"],
    ["a refused connection", fromHost("request to https://h/ failed: Failed to connect to h port 443 after 0 ms: Couldn't connect to server"), "服务器 h 拒绝连接：请检查地址和端口"],
    ["a certificate not trusted", fromHost("request to https://h/ failed: SSL certificate problem: self-signed certificate"), "与 h 的安全连接（TLS）失败：服务器证书无效或不受信任"],
    ["a time-out", fromHost("connecting to https://h/ timed out after 10000 ms"), "连接 h 超时：请检查网络或代理设置"],
    ["another cause, in the host's words without the command", fromHost("the http client stopped"), "无法连接到 h：the http client stopped"],
    ["a text from elsewhere", "something else", "无法连接到 h：something else"],
  ])("%s", (_name, error, reason) => {
    expect(reasonFromHostError("h", error)).toBe(reason);
  });

  it.each([
    [401, "", "API 密钥无效或没有访问权限（HTTP 401）"],
    [403, "Forbidden", "API 密钥无效或没有访问权限（HTTP 403）"],
    [404, "Not Found", "地址不对：服务器上没有模型列表接口（HTTP 404），请检查 API 地址"],
    [429, "", "请求过于频繁或额度不足（HTTP 429）"],
    [502, "Bad Gateway", "服务器出错（HTTP 502 Bad Gateway），请稍后重试"],
    [500, "", "服务器出错（HTTP 500），请稍后重试"],
    [418, "", "服务器拒绝了请求（HTTP 418）"],
  ])("words HTTP %i", (status, text, reason) => {
    expect(reasonFromStatus(status, text)).toBe(reason);
  });
});

// Where requests for a model configuration go, and which base URLs may be used
// at all. The settings screen, the connection probe, the task planner and the
// exercise generator share these rules with the streaming client.

const VERSION_SEGMENT_AT_END = /\/v\d+$/;

function apiUrl(baseUrl: string, resource: string): string {
  const trimmed = baseUrl.replace(/\/+$/, "");
  const prefix = VERSION_SEGMENT_AT_END.test(trimmed) ? trimmed : `${trimmed}/v1`;
  return `${prefix}/${resource}`;
}

/**
 * The chat-completions endpoint of a base URL: a base that ends in a version
 * segment ("/v1", "/v3", "/v12") keeps it, any other base gets "/v1".
 */
export function chatCompletionsUrl(baseUrl: string): string {
  return apiUrl(baseUrl, "chat/completions");
}

/** The model-list endpoint of a base URL, by the same rule. */
export function modelsUrl(baseUrl: string): string {
  return apiUrl(baseUrl, "models");
}

// Plain http is accepted only where the traffic never leaves the machine
// (local model servers such as Ollama); anywhere else the key would travel in
// the clear.
const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);

type BaseUrlCheck = { url: URL } | { unparsable: true } | { insecure: string };

function checkBaseUrl(baseUrl: string): BaseUrlCheck {
  let url: URL;
  try {
    url = new URL(baseUrl);
  } catch {
    return { unparsable: true };
  }
  if (url.protocol === "https:") return { url };
  if (url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname)) return { url };
  return { insecure: url.protocol };
}

/**
 * Parses a base URL and refuses one that may not carry a key: https anywhere,
 * plain http only to localhost, 127.0.0.1 or ::1. Call it before any request
 * that sends the key.
 */
export function validateBaseUrl(baseUrl: string): URL {
  const check = checkBaseUrl(baseUrl);
  if ("url" in check) return check.url;
  if ("unparsable" in check) throw new Error(`Invalid baseUrl: ${baseUrl}`);
  throw new Error(`Production requires HTTPS, got: ${check.insecure}`);
}

export const BASE_URL_UNPARSABLE = "API 地址无效：请填写以 https:// 开头的完整地址";
export const BASE_URL_NOT_HTTPS = "API 地址必须以 https:// 开头（只有本机地址可以用 http://）";

/** What is wrong with a base URL, in the words of the screens; null when it may be used. */
export function baseUrlProblem(baseUrl: string): string | null {
  const check = checkBaseUrl(baseUrl);
  if ("url" in check) return null;
  return "unparsable" in check ? BASE_URL_UNPARSABLE : BASE_URL_NOT_HTTPS;
}

/** The same words for the client's own refusal of a base URL; null for any other text. */
export function baseUrlRefusalText(message: string): string | null {
  if (message.startsWith("Invalid baseUrl: ")) return BASE_URL_UNPARSABLE;
  if (message.startsWith("Production requires HTTPS, got: ")) return BASE_URL_NOT_HTTPS;
  return null;
}

// A key travels in the Authorization header, which takes visible ASCII only.
const HEADER_SAFE_KEY = /^[\t\x20-\x7e]*$/;

export const API_KEY_UNUSABLE = "API 密钥含有无法放进请求的字符（如中文、全角符号或表情），请检查密钥";

/** What is wrong with a key that is to be sent; null when it can be sent. */
export function apiKeyProblem(apiKey: string): string | null {
  return HEADER_SAFE_KEY.test(apiKey) ? null : API_KEY_UNUSABLE;
}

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
const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1"]);

// The IPv6 loopback is local too, but the page's content policy can name no
// IPv6 address, so the web engine refuses every request to it. "localhost"
// reaches a server that listens on ::1 as well.
const IPV6_LOOPBACK = "[::1]";

type BaseUrlCheck = { url: URL } | { unparsable: true } | { insecure: string } | { ipv6Loopback: string };

/** The same base URL with "localhost" in place of the IPv6 loopback. */
function localhostForm(url: URL): string {
  const local = new URL(url.href);
  local.hostname = "localhost";
  return local.href.replace(/\/$/, "");
}

function checkBaseUrl(baseUrl: string): BaseUrlCheck {
  let url: URL;
  try {
    url = new URL(baseUrl);
  } catch {
    return { unparsable: true };
  }
  if (url.protocol === "https:") return { url };
  if (url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname)) return { url };
  if (url.protocol === "http:" && url.hostname === IPV6_LOOPBACK) return { ipv6Loopback: localhostForm(url) };
  return { insecure: url.protocol };
}

const IPV6_LOOPBACK_REFUSAL = "The IPv6 loopback cannot be reached, use: ";

/**
 * Parses a base URL and refuses one that may not carry a key: https anywhere,
 * plain http only to localhost or 127.0.0.1 (http://[::1] is refused with the
 * localhost form to use instead). Call it before any request that sends the key.
 */
export function validateBaseUrl(baseUrl: string): URL {
  const check = checkBaseUrl(baseUrl);
  if ("url" in check) return check.url;
  if ("unparsable" in check) throw new Error(`Invalid baseUrl: ${baseUrl}`);
  if ("ipv6Loopback" in check) throw new Error(`${IPV6_LOOPBACK_REFUSAL}${check.ipv6Loopback}`);
  throw new Error(`Production requires HTTPS, got: ${check.insecure}`);
}

export const BASE_URL_UNPARSABLE = "API 地址无效：请填写以 https:// 开头的完整地址";
export const BASE_URL_NOT_HTTPS = "API 地址必须以 https:// 开头（只有本机地址可以用 http://）";

/** The words for http://[::1]: the localhost address that reaches the same server. */
export function baseUrlIpv6LoopbackText(localhost: string): string {
  return `无法连接 [::1] 这样的本机地址，请改用 ${localhost}（它同样能连到本机上监听 ::1 的服务）`;
}

/** What is wrong with a base URL, in the words of the screens; null when it may be used. */
export function baseUrlProblem(baseUrl: string): string | null {
  const check = checkBaseUrl(baseUrl);
  if ("url" in check) return null;
  if ("ipv6Loopback" in check) return baseUrlIpv6LoopbackText(check.ipv6Loopback);
  return "unparsable" in check ? BASE_URL_UNPARSABLE : BASE_URL_NOT_HTTPS;
}

/** The same words for the client's own refusal of a base URL; null for any other text. */
export function baseUrlRefusalText(message: string): string | null {
  if (message.startsWith("Invalid baseUrl: ")) return BASE_URL_UNPARSABLE;
  if (message.startsWith("Production requires HTTPS, got: ")) return BASE_URL_NOT_HTTPS;
  if (message.startsWith(IPV6_LOOPBACK_REFUSAL)) return baseUrlIpv6LoopbackText(message.slice(IPV6_LOOPBACK_REFUSAL.length));
  return null;
}

// A key travels in the Authorization header, which takes visible ASCII only.
const HEADER_SAFE_KEY = /^[\t\x20-\x7e]*$/;

export const API_KEY_UNUSABLE = "API 密钥含有无法放进请求的字符（如中文、全角符号或表情），请检查密钥";

/** What is wrong with a key that is to be sent; null when it can be sent. */
export function apiKeyProblem(apiKey: string): string | null {
  return HEADER_SAFE_KEY.test(apiKey) ? null : API_KEY_UNUSABLE;
}

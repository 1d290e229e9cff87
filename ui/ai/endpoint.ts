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

/**
 * Parses a base URL and refuses one that may not carry a key: https anywhere,
 * plain http only to localhost, 127.0.0.1 or ::1. Call it before any request
 * that sends the key.
 */
export function validateBaseUrl(baseUrl: string): URL {
  let url: URL;
  try {
    url = new URL(baseUrl);
  } catch {
    throw new Error(`Invalid baseUrl: ${baseUrl}`);
  }
  if (url.protocol === "https:") return url;
  if (url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname)) return url;
  throw new Error(`Production requires HTTPS, got: ${url.protocol}`);
}

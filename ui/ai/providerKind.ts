import type { ProviderKind } from "./types";

// Host fragments that name a provider, tested in this order on the lower-cased
// host; the first row with a matching fragment wins. Besides the provider's own
// id, a row lists fragments of that provider's official API host.
const KIND_BY_HOST_FRAGMENT: ReadonlyArray<readonly [ProviderKind, readonly string[]]> = [
  ["deepseek", ["deepseek"]],
  ["zhipu", ["zhipu", "bigmodel"]],
  ["minimax", ["minimax"]],
  ["moonshot", ["moonshot"]],
  ["dashscope", ["dashscope", "aliyuncs"]],
  ["ernie", ["ernie", "baidubce"]],
  ["doubao", ["doubao", "volces"]],
  ["yi", ["lingyiwanwu", "01.ai", "01ai"]],
  ["siliconflow", ["siliconflow"]],
];

const LOCAL_HOSTS = new Set(["localhost", "127.0.0.1", "0.0.0.0"]);

/** Names the provider behind a base URL. The kind is informational only. */
export function detectProviderKind(baseUrl: string): ProviderKind {
  let host: string;
  try {
    host = new URL(baseUrl).hostname.toLowerCase();
  } catch {
    return "openai";
  }
  if (LOCAL_HOSTS.has(host) || host.includes("ollama")) return "ollama";
  for (const [kind, fragments] of KIND_BY_HOST_FRAGMENT) {
    if (fragments.some((fragment) => host.includes(fragment))) return kind;
  }
  return "openai";
}

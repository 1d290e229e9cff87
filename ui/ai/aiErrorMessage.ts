// The AI connection's failures in the student's words, on top of errorText:
// one short Chinese sentence for a failed AI request, the text a screen shows
// for one, and why a model server could not be reached or what its status
// says.
import { errorText } from "../bridge/errorText";
import { API_KEY_UNUSABLE, baseUrlRefusalText } from "./endpoint";
import { MAX_STEPS_PREFIX } from "./agentRunner";
import { STREAM_CUT_SHORT, STREAM_IDLE, STREAM_SERVICE_ERROR } from "./eventStream";
import { HTML_REPLY, isStatusReasonText, statusErrorText } from "./serverReply";

const NETWORK_MARKERS = ["failed to fetch", "networkerror", "err_internet", "err_connection", "err_name_not_resolved", "load failed"];

// The streaming client's own status texts, which carry no HTTP number.
const CLIENT_TEXTS: readonly (readonly [string, string])[] = [
  ["API Key 无效", "API Key 无效或已过期，请在设置中检查"],
  ["无访问权限", "无权限访问该模型"],
  ["请求过于频繁", "请求过于频繁，请稍后重试"],
  ["服务暂时不可用", "服务暂时不可用，请稍后重试"],
];

function statusText(status: number): string | undefined {
  if (status === 401) return "API Key 无效或已过期，请在设置中检查";
  if (status === 403) return "无权限访问该模型";
  if (status === 429) return "请求过于频繁，请稍后重试";
  if (status >= 500) return "服务暂时不可用，请稍后重试";
  return undefined;
}

/** The sentence for a failure no rule above recognises. */
export const GENERIC_FAILURE = "请求失败，请重试";

export function mapAiErrorMessage(error: unknown): string {
  const message = errorText(error, { textOnly: true });
  const lower = message.toLowerCase();
  if (lower.includes("abort")) return "请求已取消";
  if (NETWORK_MARKERS.some((marker) => lower.includes(marker))) return "网络连接失败，请检查网络";
  const status = /http\s+(\d{3})/i.exec(message);
  const byStatus = status ? statusText(Number(status[1])) : undefined;
  if (byStatus) return byStatus;
  for (const [text, sentence] of CLIENT_TEXTS) if (message.includes(text)) return sentence;
  return GENERIC_FAILURE;
}

// The client's own texts for a status, one for each kind it tells apart.
const CLIENT_STATUS_TEXTS: readonly string[] = [400, 401, 402, 403, 404, 413, 429, 500].map((status) => statusErrorText(status));
const CLIENT_SENTENCES: readonly string[] = [STREAM_CUT_SHORT, API_KEY_UNUSABLE, HTML_REPLY];
const CLIENT_PREFIXES: readonly string[] = [STREAM_SERVICE_ERROR, STREAM_IDLE, MAX_STEPS_PREFIX];

/**
 * What a screen shows for a failed AI request: the client's own Chinese texts
 * as they are (a status text with or without the service's reason, a reply
 * cut short or given up for silence, a web page instead of a reply, the
 * service's own message,
 * a key that cannot be sent, a refused base URL in the screens' words), and
 * anything else, such as a transport's raw message, as one short sentence.
 */
export function aiErrorText(error: unknown): string {
  const message = errorText(error, { textOnly: true });
  if (CLIENT_STATUS_TEXTS.includes(message) || CLIENT_SENTENCES.includes(message) || isStatusReasonText(message)) return message;
  if (CLIENT_PREFIXES.some((prefix) => message.startsWith(prefix))) return message;
  return baseUrlRefusalText(message) ?? mapAiErrorMessage(error);
}

/** Why the host's request to `host` failed, in the student's words; the host's own reason after an unknown cause. */
export function reasonFromHostError(host: string, error: unknown): string {
  const reason = errorText(error);
  if (/resolve/i.test(reason)) return `找不到服务器 ${host}：请检查地址拼写和网络连接`;
  if (/refused|couldn't connect|failed to connect/i.test(reason)) return `服务器 ${host} 拒绝连接：请检查地址和端口`;
  if (/ssl|tls|certificate/i.test(reason)) return `与 ${host} 的安全连接（TLS）失败：服务器证书无效或不受信任`;
  if (/timed out|timeout/i.test(reason)) return `连接 ${host} 超时：请检查网络或代理设置`;
  return `无法连接到 ${host}：${reason}`;
}

/** What an HTTP status of the model list says about the configuration. */
export function reasonFromStatus(status: number, statusText: string): string {
  if (status === 401 || status === 403) return `API 密钥无效或没有访问权限（HTTP ${status}）`;
  if (status === 404) return "地址不对：服务器上没有模型列表接口（HTTP 404），请检查 API 地址";
  if (status === 429) return "请求过于频繁或额度不足（HTTP 429）";
  if (status >= 500) return `服务器出错（HTTP ${status}${statusText ? ` ${statusText}` : ""}），请稍后重试`;
  return `服务器拒绝了请求（HTTP ${status}${statusText ? ` ${statusText}` : ""}）`;
}

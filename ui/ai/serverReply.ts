// What a model service said when it did not stream a reply: the reason it
// gave with an unsuccessful status, a complete answer sent as one JSON
// document, or a web page in place of a reply.
import type { AgentToolCall } from "./types";

type JsonObject = Record<string, unknown>;

export function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

/**
 * The text of a message's `content`: a text as it is, or the text parts of a
 * list of parts ({"type": "text", "text": ...}) joined; parts of any other
 * type (reasoning, images) are not reply text.
 */
export function contentText(value: unknown): string {
  if (typeof value === "string") return value;
  if (!Array.isArray(value)) return "";
  return value
    .map((part) => (typeof part === "string" ? part : isObject(part) && (part.type === undefined || part.type === "text") ? textOf(part.text) : ""))
    .join("");
}

/** A body that is a web page (a proxy's login or error page) rather than a model's answer. */
export const HTML_REPLY = "服务返回了网页而不是模型回复，请检查接口地址是否正确";

export function looksLikeHtml(body: string): boolean {
  return /^\s*<(?:!doctype|html|head|body|\?xml|[a-z]+[\s>])/i.test(body);
}

const MESSAGE_SHOWN = 300;

function clip(text: string): string {
  const oneLine = text.replace(/\s+/g, " ").trim();
  return oneLine.length > MESSAGE_SHOWN ? `${oneLine.slice(0, MESSAGE_SHOWN)}…` : oneLine;
}

/** The reason in a service's error body ({"error": {"message"}}, {"error": "..."}, {"message"}, {"detail"}, or plain text). */
export function serverMessage(body: string): string {
  let data: unknown;
  try {
    data = JSON.parse(body);
  } catch {
    return looksLikeHtml(body) ? "" : clip(body);
  }
  if (!isObject(data)) return "";
  const error = data.error;
  const found = isObject(error)
    ? textOf(error.message)
    : textOf(error) || textOf(data.message) || textOf(data.msg) || textOf(data.detail) || textOf(data.error_msg);
  return clip(found);
}

const CONTEXT_HINTS = ["context", "too long", "maximum", "token", "上下文", "长度", "过长"];
const BALANCE_HINTS = ["余额", "欠费", "充值", "额度", "quota", "insufficient", "balance", "billing", "credit"];

const hasHint = (message: string, hints: readonly string[]) => {
  const lower = message.toLowerCase();
  return hints.some((hint) => lower.includes(hint));
};

// Our words for what a status means, sharpened by what the service said.
function statusWords(status: number, message: string): string {
  if (status === 401) return "API Key 无效";
  if (status === 403) return "无访问权限";
  if (status === 402 || ((status === 429 || status === 400 || status === 403) && hasHint(message, BALANCE_HINTS))) {
    return "账户余额不足或额度已用完";
  }
  if (status === 429) return "请求过于频繁，请稍后重试";
  if (status >= 500) return "服务暂时不可用，请稍后重试";
  if (status === 404) return "模型不存在或接口地址有误";
  if (status === 413 || (status === 400 && hasHint(message, CONTEXT_HINTS))) return "上下文过长，请缩短对话或开始新对话";
  return "请求失败";
}

/**
 * The sentence for an unsuccessful status. Without a reason from the service
 * it is our word for the status alone; with one, our words, the status and
 * the service's own message.
 */
export function statusErrorText(status: number, message = ""): string {
  const words = statusWords(status, message);
  return message ? `${words}（HTTP ${status}）：${message}` : words;
}

/** Texts made by `statusErrorText` with a service's reason. */
export function isStatusReasonText(text: string): boolean {
  return /（HTTP \d{3}）：/.test(text);
}

/** A complete answer as one JSON document: the reply text, its tool calls and why it ended. */
export interface WholeAnswer {
  text: string;
  toolCalls: AgentToolCall[];
  finishReason?: string;
}

// Some services send the arguments as an object; the loop reads JSON text. A
// value too deep to write back is passed on as text that is no JSON, so
// that its call fails visibly instead of running without arguments.
function argumentsText(value: unknown): string {
  if (value === undefined) return "";
  try {
    return JSON.stringify(value);
  } catch {
    return "(unreadable arguments)";
  }
}

/** The answer in a non-streamed completion body, an error the service put there, or nothing when the body is neither. */
export function readWholeAnswer(body: string): WholeAnswer | { error: string } | undefined {
  let data: unknown;
  try {
    data = JSON.parse(body);
  } catch {
    return undefined;
  }
  if (!isObject(data)) return undefined;
  if (data.error !== undefined && data.error !== null) return { error: serverMessage(body) || "未知错误" };
  if (!Array.isArray(data.choices) || !isObject(data.choices[0])) return undefined;
  const choice = data.choices[0];
  const message = isObject(choice.message) ? choice.message : isObject(choice.delta) ? choice.delta : {};
  const calls = Array.isArray(message.tool_calls) ? message.tool_calls.filter(isObject) : [];
  const toolCalls = calls.map((call, index): AgentToolCall => {
    const fn = isObject(call.function) ? call.function : {};
    const args = typeof fn.arguments === "string" ? fn.arguments : argumentsText(fn.arguments);
    return { id: textOf(call.id) || `call_${index}_${Date.now()}`, type: "function", function: { name: textOf(fn.name), arguments: args } };
  });
  const finishReason = textOf(choice.finish_reason) || undefined;
  return { text: contentText(message.content), toolCalls, ...(finishReason ? { finishReason } : {}) };
}

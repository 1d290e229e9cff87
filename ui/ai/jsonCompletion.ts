// One non-streamed chat completion in JSON mode, for the features that ask the
// model for structured data (study plans, exercise sets).
import { errorText } from "../bridge/errorText";
import { GENERIC_FAILURE, mapAiErrorMessage } from "./aiErrorMessage";
import { baseUrlRefusalText, chatCompletionsUrl, validateBaseUrl } from "./endpoint";
import { STREAM_SERVICE_ERROR } from "./eventStream";
import { HTML_REPLY, looksLikeHtml, readWholeAnswer, serverMessage, statusErrorText } from "./serverReply";

export interface JsonCompletionRequest {
  baseUrl: string;
  /** The plain key, already decoded by the caller. */
  apiKey: string;
  model: string;
  prompt: string;
  signal?: AbortSignal;
}

/**
 * Posts the prompt as the one user message, temperature 0.7, JSON replies.
 * The base URL is checked first, so a key never travels where it may not.
 */
export function postJsonCompletion({ baseUrl, apiKey, model, prompt, signal }: JsonCompletionRequest): Promise<Response> {
  validateBaseUrl(baseUrl);
  return fetch(chatCompletionsUrl(baseUrl), {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${apiKey}` },
    body: JSON.stringify({
      model,
      messages: [{ role: "user", content: prompt }],
      temperature: 0.7,
      response_format: { type: "json_object" },
    }),
    signal,
  });
}

const asRecord = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

const FENCED_BLOCK = /```(?:json)?\s*\n?([\s\S]*?)\n?```/;

/** The reply's JSON text: trimmed, and the inside of its first fenced block when it has one. */
export function unwrapJsonReply(content: string): string {
  const text = content.trim();
  const fenced = FENCED_BLOCK.exec(text);
  return fenced ? fenced[1].trim() : text;
}

/** Why a generation could not start: no active model, or one without a key. */
export const NO_USABLE_MODEL = "未配置可用模型或 API Key，请先在设置中添加模型并填写 API Key";
/** Why a generation could not start: the stored key cannot be read back. */
export const KEY_UNREADABLE = "无法读取当前模型的 API Key，请在设置中重新填写";
/** Why a generation ended: the model answered with nothing. */
export const EMPTY_ANSWER = "模型没有返回内容，请重试";

/** A request that took longer than it may; its message says so to the student. */
export class CompletionTimeout extends Error {}

/** Why a generation stopped, already logged; its message is what the student reads. */
export class GenerationStopped extends Error {}

/** Said for a generation the student stopped: nothing of it was saved. */
export const GENERATION_CANCELLED = "已停止生成，结果没有保存";

/**
 * A signal that gives up on a request (its answer included) after `ms`, or
 * when `stop` (the turn that asked for it) ends; `clear` ends the wait. Its
 * reason says which.
 */
export function completionTimeLimit(ms: number, stop?: AbortSignal): { signal: AbortSignal; clear: () => void } {
  const limit = new AbortController();
  const timer = setTimeout(() => limit.abort(new CompletionTimeout(`模型请求超时（${Math.ceil(ms / 1000)} 秒内没有回答），请重试`)), ms);
  const onStop = () => limit.abort(new GenerationStopped(GENERATION_CANCELLED));
  if (stop?.aborted) onStop();
  else stop?.addEventListener("abort", onStop, { once: true });
  return {
    signal: limit.signal,
    clear: () => {
      clearTimeout(timer);
      stop?.removeEventListener("abort", onStop);
    },
  };
}

/** The student's sentence for a reply whose HTTP status is not a success, with the service's reason when it gave one. */
export function completionStatusText(status: number, reason = ""): string {
  if (reason) return statusErrorText(status, reason);
  const known = mapAiErrorMessage(`HTTP ${status}`);
  return known === GENERIC_FAILURE ? `模型服务拒绝了请求（HTTP ${status}）` : known;
}

// The web view's fetch rejects a request given up by its signal with a plain
// AbortError; the signal's own reason (a time-out, a stop) is what happened.
function givenUpReason(signal: AbortSignal | undefined): Error | undefined {
  const reason: unknown = signal?.aborted ? signal.reason : undefined;
  return reason instanceof CompletionTimeout || reason instanceof GenerationStopped ? reason : undefined;
}

/** Logs `logged` and stops the generation with the student's `reason`. */
export function stopGeneration(reason: string, ...logged: unknown[]): never {
  console.warn(...logged);
  throw new GenerationStopped(reason);
}

export interface JsonListRequest extends JsonCompletionRequest {
  /** The field of the reply's JSON object that holds the list. */
  field: string;
  /** The tag of the log lines, such as "[taskService]". */
  log: string;
  /** The student's reasons for a reply that is no JSON, and for one without a list. */
  notJson: string;
  noList: string;
}

/**
 * Posts the request and reads the non-empty list under `field` of the JSON
 * reply, with the reply's JSON text; any other answer stops the generation.
 */
export async function requestJsonList(request: JsonListRequest): Promise<{ list: unknown[]; text: string }> {
  const { field, log } = request;
  let body: string;
  let response: Response;
  try {
    response = await postJsonCompletion(request);
    body = await response.text();
  } catch (error) {
    throw givenUpReason(request.signal) ?? error;
  }
  if (!response.ok) {
    stopGeneration(completionStatusText(response.status, serverMessage(body)), `${log} LLM 请求失败:`, response.status, body.slice(0, 200));
  }
  if (looksLikeHtml(body)) stopGeneration(HTML_REPLY, `${log} LLM 返回了网页:`, body.slice(0, 200));
  const answer = readWholeAnswer(body);
  if (answer && "error" in answer) stopGeneration(`${STREAM_SERVICE_ERROR}${answer.error}`, `${log} LLM 返回错误:`, answer.error);
  const content = answer?.text ?? "";
  if (content === "") stopGeneration(EMPTY_ANSWER, `${log} LLM 返回内容为空`);
  const text = unwrapJsonReply(content);
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    stopGeneration(request.notJson, `${log} JSON 解析失败:`, text.slice(0, 200));
  }
  const list = asRecord(parsed)[field];
  if (!Array.isArray(list) || list.length === 0) stopGeneration(request.noList, `${log} 返回数据缺少 ${field} 数组`);
  return { list, text };
}

/** The student's sentence for a request that failed without a usable reply. */
export function completionFailureText(error: unknown): string {
  if (error instanceof CompletionTimeout) return error.message;
  const message = errorText(error);
  return baseUrlRefusalText(message) ?? mapAiErrorMessage(error);
}

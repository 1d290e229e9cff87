// The connection probe: asks a model server for its model list, finds the
// configured model in it and reads its context length. It doubles as the
// connection test of the settings screen and onboarding.
import { reasonFromStatus } from "../ai";
import { apiKeyProblem, modelsUrl, validateBaseUrl } from "../ai/endpoint";
import { errorText } from "../bridge/errorText";
import { reasonUnreachable } from "./connectionFailure";
import { estimateContextWindow, isKnownModelName } from "./contextWindow";

export type ProbeSource = "api" | "hardcoded" | "heuristic" | "none";

export interface ProbeResult {
  ok: boolean;
  contextWindow: number | null;
  error: string;
  source: ProbeSource;
}

export const PROBE_TIMEOUT_MS = 8000;

// Members that servers use for a model's context length, in the order they are trusted.
const CONTEXT_LENGTH_FIELDS = [
  "max_tokens",
  "context_window",
  "max_context_length",
  "context_length",
  "max_input_tokens",
  "max_model_len",
  "max_position_embeddings",
] as const;

class ProbeTimeout extends Error {}

function readModelList(body: unknown): unknown[] {
  const record = typeof body === "object" && body !== null ? (body as Record<string, unknown>) : {};
  const list = record.data ?? record.models ?? [];
  if (!Array.isArray(list)) throw new Error("模型列表格式无效");
  return list;
}

function entryMembers(entry: unknown): Record<string, unknown> {
  return typeof entry === "object" && entry !== null ? (entry as Record<string, unknown>) : {};
}

function findModelEntry(list: unknown[], modelName: string): Record<string, unknown> | undefined {
  const wanted = modelName.toLowerCase();
  for (const entry of list) {
    const members = entryMembers(entry);
    const id = members.id === undefined || members.id === null ? "" : String(members.id).toLowerCase();
    if (id === wanted || id.includes(wanted) || wanted.includes(id)) return members;
  }
  return undefined;
}

function contextLengthOf(entry: Record<string, unknown>): unknown {
  for (const field of CONTEXT_LENGTH_FIELDS) {
    const value = entry[field];
    if (value !== undefined && value !== null) return value;
  }
  return undefined;
}

// Runs the request and the body read under one deadline; the race makes sure
// the probe ends even if a body read ignores the abort signal.
async function fetchJsonWithin(
  url: string,
  apiKey: string,
  timeoutMs: number,
): Promise<{ response: Response; body?: unknown }> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const deadline = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(new ProbeTimeout());
    }, timeoutMs);
  });
  const work = (async () => {
    const response = await fetch(url, {
      method: "GET",
      headers: { Authorization: `Bearer ${apiKey}`, "Content-Type": "application/json" },
      signal: controller.signal,
    });
    if (!response.ok) {
      controller.abort();
      return { response };
    }
    const body: unknown = JSON.parse(await response.text());
    return { response, body };
  })();
  work.catch(() => undefined);
  try {
    return await Promise.race([work, deadline]);
  } finally {
    clearTimeout(timer);
  }
}

function failureMessage(error: unknown, apiKey: string): string {
  if (error instanceof ProbeTimeout) return "连接超时";
  const message = errorText(error);
  // A runtime may quote a refused header value; the key must never reach the screen.
  return apiKey ? message.split(apiKey).join("***") : message;
}

export async function probeModel(baseUrl: string, apiKey: string, modelName: string): Promise<ProbeResult> {
  const estimate = estimateContextWindow(modelName);
  const known = isKnownModelName(modelName);
  const unreachable = (error: string): ProbeResult => ({
    ok: false,
    contextWindow: known ? estimate : null,
    error,
    source: known ? "hardcoded" : "none",
  });
  const estimated = (error: string): ProbeResult => ({
    ok: true,
    contextWindow: estimate,
    error,
    source: known ? "hardcoded" : "heuristic",
  });

  try {
    validateBaseUrl(baseUrl);
    const keyProblem = apiKeyProblem(apiKey);
    if (keyProblem) return unreachable(keyProblem);
    const url = modelsUrl(baseUrl);
    let read: Awaited<ReturnType<typeof fetchJsonWithin>>;
    try {
      read = await fetchJsonWithin(url, apiKey, PROBE_TIMEOUT_MS);
    } catch (error) {
      if (error instanceof TypeError) return unreachable(await reasonUnreachable(url));
      throw error;
    }
    const { response, body } = read;
    if (!response.ok) return unreachable(reasonFromStatus(response.status, response.statusText));
    const entry = findModelEntry(readModelList(body), modelName);
    if (!entry) return estimated(`API 未列出模型 "${modelName}"，已使用启发式估计`);
    const length = contextLengthOf(entry);
    if (typeof length === "number" && Number.isFinite(length) && length > 0) {
      const replaced = known && Math.abs(length - estimate) > estimate / 2;
      return { ok: true, contextWindow: replaced ? estimate : length, error: "", source: "api" };
    }
    return estimated("API 未提供上下文窗口，已使用启发式估计");
  } catch (error) {
    return unreachable(`请求失败：${failureMessage(error, apiKey)}`);
  }
}

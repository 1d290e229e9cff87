// One non-streamed chat completion in JSON mode, for the features that ask the
// model for structured data (study plans, exercise sets).
import { chatCompletionsUrl, validateBaseUrl } from "./endpoint";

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

/** The content of the first choice's message of a parsed reply; anything, as the model sent it. */
export function completionContent(reply: unknown): unknown {
  const choices = asRecord(reply).choices;
  return Array.isArray(choices) ? asRecord(asRecord(choices[0]).message).content : undefined;
}

const FENCED_BLOCK = /```(?:json)?\s*\n?([\s\S]*?)\n?```/;

/** The reply's JSON text: trimmed, and the inside of its first fenced block when it has one. */
export function unwrapJsonReply(content: string): string {
  const text = content.trim();
  const fenced = FENCED_BLOCK.exec(text);
  return fenced ? fenced[1].trim() : text;
}

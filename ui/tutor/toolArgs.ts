// Reading a tool's arguments. They come from the model, so every value is
// checked; a value that does not fit fails the call with a message the model
// can act on.
import type { ToolArgs } from "../ai";

export function requiredText(args: ToolArgs, name: string): string {
  const value = args[name];
  if (typeof value !== "string" || value.trim() === "") throw new Error(`参数 ${name} 必须是非空文本`);
  return value.trim();
}

export function optionalText(args: ToolArgs, name: string): string | undefined {
  const value = args[name];
  if (value === undefined || value === null || value === "") return undefined;
  if (typeof value !== "string") throw new Error(`参数 ${name} 必须是文本`);
  return value.trim() || undefined;
}

export function oneOf<T extends string>(args: ToolArgs, name: string, choices: readonly T[], fallback?: T): T {
  const value = args[name] ?? fallback;
  if (typeof value === "string" && (choices as readonly string[]).includes(value)) return value as T;
  throw new Error(`参数 ${name} 必须是 ${choices.join("、")} 之一`);
}

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

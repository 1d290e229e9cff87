import { describe, expect, it } from "vitest";
import {
  ADD_CONTEXT_WINDOWS,
  PROBE_CONTEXT_WINDOWS,
  estimateContextWindow,
  estimateInitialContextWindow,
  isKnownModelName,
} from "./contextWindow";

describe("context-window tables", () => {
  it("hold 64 and 60 rows with unique names", () => {
    expect(PROBE_CONTEXT_WINDOWS).toHaveLength(64);
    expect(ADD_CONTEXT_WINDOWS).toHaveLength(60);
    for (const table of [PROBE_CONTEXT_WINDOWS, ADD_CONTEXT_WINDOWS]) {
      expect(new Set(table.map(([name]) => name)).size).toBe(table.length);
    }
  });

  it("differ only in the documented rows, keeping values and order", () => {
    const dropped = new Set([
      "deepseek-chat",
      "deepseek-reasoner",
      "claude-4-sonnet",
      "claude-4-opus",
      "gemini-2.5-flash",
      "gemini-2.5-pro",
      "gemini-pro",
    ]);
    const expected: [string, number][] = [];
    for (const [name, tokens] of PROBE_CONTEXT_WINDOWS.slice(2)) {
      if (dropped.has(name)) continue;
      if (name === "glm-4") expected.push(["glm-4.7", 128000], ["glm-4.7-flash", 128000]);
      expected.push([name, tokens]);
      if (name === "deepseek-v4") expected.push(["deepseek-flash", 1000000]);
    }
    expected.unshift(["deepseek-v4-pro", 1000000], ["deepseek-v4-flash", 1000000]);
    expect(ADD_CONTEXT_WINDOWS.map(([name, tokens]) => [name, tokens])).toEqual(expected);
    expect(PROBE_CONTEXT_WINDOWS.slice(0, 2).map(([name]) => name)).toEqual(["deepseek-v4-flash", "deepseek-v4-pro"]);
  });
});

describe("estimates", () => {
  // [model name, probe estimate, add estimate]
  const cases: [string, number, number][] = [
    ["gpt-4o", 128000, 128000],
    ["GPT-4o  ", 128000, 128000],
    ["gpt-4.1", 8192, 8192],
    ["llama-3.1-8b", 8192, 8192],
    ["o1-preview", 200000, 200000],
    ["Qwen2.5-72B-Instruct", 131072, 131072],
    ["claude-opus-4", 200000, 200000],
    ["kimi-k2", 128000, 128000],
    ["totally-unknown-model", 8192, 8192],
    ["", 1000000, 1000000],
    ["   ", 1000000, 1000000],
    ["gemini-2.5-pro", 2000000, 1000000],
    ["deepseek-flash", 128000, 1000000],
    ["deepseek-chat", 128000, 128000],
    ["glm-4.7-flash", 128000, 128000],
    ["gpt-3.5-custom", 16385, 16385],
    ["mixtral-9x", 32768, 32768],
    ["yi-lightning", 32768, 32768],
    ["minimax-text-01", 245760, 245760],
    ["doubao-seed", 128000, 128000],
    ["ernie-bot", 128000, 128000],
    ["turbo", 128000, 128000],
  ];

  it.each(cases)("%j: probe %i, add %i", (name, probe, add) => {
    expect(estimateContextWindow(name)).toBe(probe);
    expect(estimateInitialContextWindow(name)).toBe(add);
  });

  it("know a name only when it is exactly a row of the probe table", () => {
    expect(isKnownModelName(" DeepSeek-Chat ")).toBe(true);
    expect(isKnownModelName("deepseek-chat-x")).toBe(false);
    expect(isKnownModelName("deepseek-flash")).toBe(false);
  });
});

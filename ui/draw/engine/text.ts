// One line of text with a small markup: Greek letters and operators by name,
// superscripts after "^" and subscripts after "_". Alignment and baselines
// are computed here and every run is drawn on one alphabetic baseline, so a
// run in a smaller font lines up with its neighbours.
import { withState } from "./state";
import type { DrawingContext, TextOptions } from "./types";

export const ENGINE_FONT_STACK = "-apple-system, BlinkMacSystemFont, 'Segoe UI', 'PingFang SC', 'Microsoft YaHei', sans-serif";

/** "italic bold 14px <engine stack>", each style word only when asked. */
export function fontString(fontSize: number, italic = false, bold = false): string {
  return `${italic ? "italic " : ""}${bold ? "bold " : ""}${fontSize}px ${ENGINE_FONT_STACK}`;
}

const SYMBOL_WORDS: Record<string, string> = {
  alpha: "α",
  beta: "β",
  gamma: "γ",
  theta: "θ",
  pi: "π",
  omega: "ω",
  Delta: "Δ",
  Omega: "Ω",
  infinity: "∞",
  sqrt: "√",
};
const SYMBOL_OPERATORS: Record<string, string> = { "<=": "≤", ">=": "≥", "!=": "≠", "->": "→", "~": "≈", "*": "·" };
const SYMBOL_PATTERN = new RegExp(`\\b(?:${Object.keys(SYMBOL_WORDS).join("|")})\\b|<=|>=|!=|->|~|\\*`, "g");

/** Replaces the symbol words (whole words only) and the operators, left to right. */
export function substituteSymbols(text: string): string {
  return text.replace(SYMBOL_PATTERN, (match) => SYMBOL_WORDS[match] ?? SYMBOL_OPERATORS[match] ?? match);
}

export type ScriptLevel = "normal" | "sup" | "sub";

export interface ScriptRun {
  text: string;
  level: ScriptLevel;
}

/** Splits text into normal, superscript and subscript runs; scripts do not nest. */
export function parseScriptRuns(text: string): ScriptRun[] {
  const runs: ScriptRun[] = [];
  let normal = "";
  const closeNormal = () => {
    if (normal !== "") runs.push({ text: normal, level: "normal" });
    normal = "";
  };
  let i = 0;
  while (i < text.length) {
    const char = text[i];
    if (char !== "^" && char !== "_") {
      normal += char;
      i += 1;
      continue;
    }
    const next = text[i + 1];
    if (next === undefined) {
      normal += char;
      break;
    }
    if (next === char) {
      normal += char;
      i += 2;
      continue;
    }
    closeNormal();
    const level: ScriptLevel = char === "^" ? "sup" : "sub";
    let script: string;
    if (next === "{") {
      const end = text.indexOf("}", i + 2);
      script = end === -1 ? text.slice(i + 2) : text.slice(i + 2, end);
      i = end === -1 ? text.length : end + 1;
    } else {
      // One character, so that a surrogate pair (an emoji) is never split.
      script = String.fromCodePoint(text.codePointAt(i + 1) ?? 0);
      i += 1 + script.length;
    }
    if (script !== "") runs.push({ text: script, level });
  }
  closeNormal();
  return runs;
}

function baselineY(y: number, baseline: TextOptions["baseline"], fontSize: number): number {
  switch (baseline) {
    case "top":
      return y + 0.8 * fontSize;
    case "middle":
      return y + 0.3 * fontSize;
    case "bottom":
      return y - 0.2 * fontSize;
    default:
      return y;
  }
}

interface SizedRun extends ScriptRun {
  font: string;
  width: number;
}

function sizeOf(options: TextOptions): number {
  return typeof options.fontSize === "number" && Number.isFinite(options.fontSize) && options.fontSize > 0 ? options.fontSize : 14;
}

/** The runs of a marked-up text, each measured in its own font; call inside withState. */
function measuredRuns(ctx: DrawingContext, text: string, options: TextOptions): SizedRun[] {
  const fontSize = sizeOf(options);
  const scriptSize = Math.round(0.7 * fontSize);
  return parseScriptRuns(substituteSymbols(String(text ?? ""))).map((run) => {
    const font = fontString(run.level === "normal" ? fontSize : scriptSize, options.italic === true, options.bold === true);
    ctx.font = font;
    return { ...run, font, width: ctx.measureText(run.text).width };
  });
}

const totalWidth = (runs: readonly SizedRun[]) => runs.reduce((sum, run) => sum + run.width, 0);

/** The width `drawText` would draw the text at, scripts and symbols included. */
export function measureText(ctx: DrawingContext, text: string, options: TextOptions = {}): number {
  return withState(ctx, () => totalWidth(measuredRuns(ctx, text, options)));
}

/**
 * Draws one line of marked-up text and answers the width it drew. Defaults:
 * #000000, 14 px, left-aligned, alphabetic baseline, upright, regular.
 */
export function drawText(ctx: DrawingContext, text: string, x: number, y: number, options: TextOptions = {}): number {
  const fontSize = sizeOf(options);
  const raise = Math.round(0.4 * fontSize);
  const lower = Math.round(0.25 * fontSize);
  return withState(ctx, () => {
    const runs = measuredRuns(ctx, text, options);
    const total = totalWidth(runs);
    let cursor = options.align === "center" ? x - total / 2 : options.align === "right" ? x - total : x;
    const base = baselineY(y, options.baseline, fontSize);
    ctx.fillStyle = options.color ?? "#000000";
    ctx.textAlign = "left";
    ctx.textBaseline = "alphabetic";
    for (const run of runs) {
      ctx.font = run.font;
      const shift = run.level === "sup" ? -raise : run.level === "sub" ? lower : 0;
      ctx.fillText(run.text, cursor, base + shift);
      cursor += run.width;
    }
    return total;
  });
}

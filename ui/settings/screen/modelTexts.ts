// What the model section says about its outcomes: the add dialog's checks,
// failure texts, and the results of a connection test and a detection.
import { apiKeyProblem, baseUrlProblem } from "../../ai/endpoint";
import type { ErrorTextOptions } from "../../bridge/errorText";
import type { ProbeResult } from "../probe";

export interface ModelForm {
  name: string;
  modelName: string;
  baseUrl: string;
  apiKey: string;
}

export const EMPTY_MODEL_FORM: ModelForm = Object.freeze({ name: "", modelName: "", baseUrl: "", apiKey: "" });

// The add dialog checks its fields in this order and reports only the first empty one.
const REQUIRED_FIELDS: readonly { field: keyof ModelForm; message: string }[] = [
  { field: "name", message: "请填写显示名称" },
  { field: "baseUrl", message: "请填写 API 地址" },
  { field: "apiKey", message: "请填写 API 密钥" },
  { field: "modelName", message: "请填写模型名称" },
];

/**
 * The first thing that keeps a model form from being stored, or null: an empty
 * field (the key only where it is required), then a base URL the client would
 * refuse, then a key that cannot be sent.
 */
export function modelFormProblem(form: ModelForm, { keyRequired }: { keyRequired: boolean }): string | null {
  const missing = REQUIRED_FIELDS.find(({ field }) => (keyRequired || field !== "apiKey") && form[field].trim() === "");
  if (missing) return missing.message;
  return baseUrlProblem(form.baseUrl.trim()) ?? apiKeyProblem(form.apiKey.trim());
}

/** How the model section reads a failure: a value with nothing to read says "未知错误". */
export const FAILURE_TEXT: ErrorTextOptions = { emptyAsName: true, fallback: "未知错误" };

export function formatTokens(tokens: number): string {
  return tokens.toLocaleString("zh-CN");
}

export function connectionTestText(result: ProbeResult): string {
  if (!result.ok) return `❌ 连接失败：${result.error}`;
  return `✅ 连接成功！上下文：${Math.round((result.contextWindow ?? 0) / 1000)}K`;
}

export function detectionText(contextWindow: number | null): string {
  return typeof contextWindow === "number" && contextWindow > 0
    ? `检测到上下文窗口: ${formatTokens(contextWindow)} tokens`
    : DETECTION_FAILED;
}

export const DETECTION_FAILED = "检测失败，请检查 API 地址和密钥是否正确";

// Shown instead of sending the stored text as a token when a stored key cannot be decoded.
export const UNREADABLE_KEY = "API 密钥无法解码，请重新填写密钥并保存";

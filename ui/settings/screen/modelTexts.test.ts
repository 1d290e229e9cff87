import { describe, expect, it } from "vitest";
import { API_KEY_UNUSABLE, BASE_URL_NOT_HTTPS, BASE_URL_UNPARSABLE } from "../../ai/endpoint";
import type { ProbeResult } from "../probe";
import {
  DETECTION_FAILED,
  connectionTestText,
  detectionText,
  modelFormProblem,
  type ModelForm,
} from "./modelTexts";

const filled: ModelForm = { name: "甲", baseUrl: "https://a.example", apiKey: "sk-1", modelName: "m" };

describe("modelFormProblem", () => {
  it.each([
    ["every field blank", { name: "", baseUrl: "", apiKey: "", modelName: "" }, "请填写显示名称"],
    ["only white space in the name", { ...filled, name: " \t " }, "请填写显示名称"],
    ["address and later fields blank", { ...filled, baseUrl: " ", apiKey: "", modelName: "" }, "请填写 API 地址"],
    ["key and model name blank", { ...filled, apiKey: "  ", modelName: "" }, "请填写 API 密钥"],
    ["only the model name blank", { ...filled, modelName: "\n" }, "请填写模型名称"],
    ["an address without a scheme", { ...filled, baseUrl: "api.example.com/v1" }, BASE_URL_UNPARSABLE],
    ["an ftp address", { ...filled, baseUrl: "ftp://files.example.com/v1" }, BASE_URL_NOT_HTTPS],
    ["a javascript: address", { ...filled, baseUrl: "javascript:alert(1)" }, BASE_URL_NOT_HTTPS],
    ["plain http to a remote host", { ...filled, baseUrl: "http://api.example.com/v1" }, BASE_URL_NOT_HTTPS],
    ["a bad address with a blank model name: the blank field first", { ...filled, baseUrl: "x", modelName: "" }, "请填写模型名称"],
    ["a key holding an emoji", { ...filled, apiKey: "sk-1🔑" }, API_KEY_UNUSABLE],
    ["a key holding a full-width letter", { ...filled, apiKey: "sk－1" }, API_KEY_UNUSABLE],
    ["plain http to this machine", { ...filled, baseUrl: "http://127.0.0.1:11434/v1" }, null],
    ["everything filled, the key with spaces around it", { ...filled, apiKey: " sk-1 " }, null],
  ])("%s", (_case, form, expected) => {
    expect(modelFormProblem(form, { keyRequired: true })).toBe(expected);
  });

  it("lets a saved card keep its key with an empty key field, and checks a new one", () => {
    expect(modelFormProblem({ ...filled, apiKey: "" }, { keyRequired: false })).toBeNull();
    expect(modelFormProblem({ ...filled, apiKey: "密钥" }, { keyRequired: false })).toBe(API_KEY_UNUSABLE);
    expect(modelFormProblem({ ...filled, name: " ", apiKey: "" }, { keyRequired: false })).toBe("请填写显示名称");
    expect(modelFormProblem({ ...filled, baseUrl: "", apiKey: "" }, { keyRequired: false })).toBe("请填写 API 地址");
  });
});

const probe = (over: Partial<ProbeResult>): ProbeResult => ({
  ok: true,
  contextWindow: 128000,
  error: "",
  source: "api",
  ...over,
});

describe("connectionTestText", () => {
  it.each([
    [128000, "✅ 连接成功！上下文：128K"],
    [131072, "✅ 连接成功！上下文：131K"],
    [16385, "✅ 连接成功！上下文：16K"],
    [245760, "✅ 连接成功！上下文：246K"],
    [1500, "✅ 连接成功！上下文：2K"],
  ])("rounds %i tokens to whole thousands, halves upward", (tokens, expected) => {
    expect(connectionTestText(probe({ contextWindow: tokens }))).toBe(expected);
  });

  it("reports a failed probe with its error even when a table value was found", () => {
    expect(connectionTestText(probe({ ok: false, contextWindow: 128000, error: "HTTP 401：Unauthorized" }))).toBe(
      "❌ 连接失败：HTTP 401：Unauthorized",
    );
  });
});

describe("detectionText", () => {
  it.each([
    [128000, "检测到上下文窗口: 128,000 tokens"],
    [1000000, "检测到上下文窗口: 1,000,000 tokens"],
    [null, DETECTION_FAILED],
    [0, DETECTION_FAILED],
  ])("%s", (tokens, expected) => {
    expect(detectionText(tokens)).toBe(expected);
  });
});

import { describe, expect, it } from "vitest";
import {
  API_KEY_UNUSABLE,
  BASE_URL_NOT_HTTPS,
  BASE_URL_UNPARSABLE,
  HTML_REPLY,
  idleText,
  maxStepsText,
  statusErrorText,
  STREAM_CUT_SHORT,
  STREAM_SERVICE_ERROR,
} from "../ai";
import { errorLine } from "./errorLine";
import { DATA_UNREADABLE, NO_MODEL_ERROR, SEND_FAILED, SESSION_NOT_CREATED } from "./sendFlow";

describe("errorLine", () => {
  it.each([
    ["WebKit's refused connection", "Load failed", "网络连接失败，请检查网络"],
    ["a status text of the client", "API Key 无效", "API Key 无效"],
    ["another status text of the client", "无访问权限", "无访问权限"],
    ["a database message", "database is locked", "请求失败，请重试"],
    ["an unparsable base URL", "Invalid baseUrl: api.example.com", BASE_URL_UNPARSABLE],
    ["a plain-http base URL", "Production requires HTTPS, got: http:", BASE_URL_NOT_HTTPS],
    ["no model", NO_MODEL_ERROR, NO_MODEL_ERROR],
    ["a failed send", SEND_FAILED, SEND_FAILED],
    ["a reply cut short", STREAM_CUT_SHORT, STREAM_CUT_SHORT],
    ["a key that cannot be sent", API_KEY_UNUSABLE, API_KEY_UNUSABLE],
    ["the service's own error", `${STREAM_SERVICE_ERROR}quota exceeded`, `${STREAM_SERVICE_ERROR}quota exceeded`],
    ["a session that could not be stored", `${SESSION_NOT_CREATED}：database is locked`, `${SESSION_NOT_CREATED}：database is locked`],
    ["an unknown model with the service's reason", statusErrorText(404, "The model does not exist"), "模型不存在或接口地址有误（HTTP 404）：The model does not exist"],
    ["an unknown model without a reason", statusErrorText(404), "模型不存在或接口地址有误"],
    ["a context too long", statusErrorText(400, "context_length_exceeded"), "上下文过长，请缩短对话或开始新对话（HTTP 400）：context_length_exceeded"],
    ["an empty balance", statusErrorText(429, "您的账户余额不足，请充值后再试"), "账户余额不足或额度已用完（HTTP 429）：您的账户余额不足，请充值后再试"],
    ["a web page instead of a reply", HTML_REPLY, HTML_REPLY],
    ["a silent service", idleText(60_000), idleText(60_000)],
    ["a tool loop", maxStepsText(10), maxStepsText(10)],
    ["unreadable data", `${DATA_UNREADABLE}：数据库连接失败，请重试`, `${DATA_UNREADABLE}：数据库连接失败，请重试`],
  ])("%s", (_name, error, shown) => {
    expect(errorLine(error)).toBe(shown);
  });
});

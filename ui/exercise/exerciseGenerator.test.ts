import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startAiServer, type AiServer, type Reply, type ScriptedReply } from "../../tests/fixtures/ai-server/server.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { encodeKey, settingsStore, type ModelConfig } from "../settings";
import { GENERATION_CANCELLED, HTML_REPLY, KEY_UNREADABLE, NO_USABLE_MODEL } from "../ai";
import { exercisePrompt, generateExercise, tryGenerateExercise, type ExerciseRequest } from "./exerciseGenerator";
import { openPageDatabase } from "../data/testing/databases";

let server: BridgeServer;
let ai: AiServer;
let model: ModelConfig;

const REQUEST: ExerciseRequest = { subject: "数学", topic: '二次"函数"', difficulty: "hard", questionType: "single", count: 3 };
const QUESTIONS = [{ id: "q1", type: "single", content: "1+1=?", options: ["1", "2"], correctAnswer: "2", explanation: "" }];

const reply = (content: unknown): ScriptedReply => ({ json: { choices: [{ message: { role: "assistant", content } }] } });

beforeAll(async () => {
  ({ server } = await openPageDatabase());
  ai = await startAiServer();
  model = {
    id: "m1",
    name: "测试模型",
    modelName: "test-model",
    baseUrl: ai.baseUrl,
    apiKeyEncoded: await encodeKey("sk-exercise"),
    enabled: true,
    connectionStatus: "connected",
    contextWindow: 0,
    providerKind: "openai",
  };
});
afterAll(async () => {
  await ai.close();
  await server.stop();
});
beforeEach(() => {
  ai.reset();
  settingsStore.setState({ models: [model], activeModelId: model.id });
});
afterEach(() => vi.restoreAllMocks());

describe("exercisePrompt", () => {
  it("writes the request into the prompt, as JSON strings in the example reply", () => {
    expect(exercisePrompt(REQUEST)).toBe(
      [
        "你是一位专业的出题专家。请根据以下要求生成练习题。",
        "",
        "学科：数学",
        '知识点：二次"函数"',
        "难度：hard",
        "题型：single",
        "题目数量：3",
        "",
        "请以 JSON 格式输出，包含一个 questions 数组：",
        "{",
        '  "questions": [',
        "    {",
        '      "id": "q1",',
        '      "type": "single",',
        '      "subject": "数学",',
        '      "knowledgePoint": "二次\\"函数\\"",',
        '      "difficulty": "hard",',
        '      "content": "题干内容",',
        '      "options": ["选项A", "选项B", "选项C", "选项D"],',
        '      "correctAnswer": "正确答案",',
        '      "explanation": "解析说明"',
        "    }",
        "  ]",
        "}",
        "",
        "直接输出 JSON，不要包裹在代码块中。",
      ].join("\n"),
    );
  });
});

describe("generateExercise", () => {
  it("sends one JSON-mode request and reads the set from a fenced json block", async () => {
    ai.chat(reply(`好的：\n\`\`\`json\n${JSON.stringify({ questions: QUESTIONS })}\n\`\`\`\n以上。`));
    const before = Date.now();
    const exercise = await generateExercise(REQUEST);
    expect(exercise).toMatchObject({
      title: '二次"函数" 练习',
      subject: "数学",
      topic: '二次"函数"',
      difficulty: "hard",
      questionType: "single",
      questions: QUESTIONS,
    });
    expect(exercise!.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(Date.parse(exercise!.createdAt)).toBeGreaterThanOrEqual(before - 1);

    const [request] = ai.requests.filter((r) => r.method === "POST");
    expect(request.path).toBe("/v1/chat/completions");
    expect(request.headers.authorization).toBe("Bearer sk-exercise");
    expect(request.headers["content-type"]).toBe("application/json");
    expect(request.rawBody).toBe(
      JSON.stringify({
        model: "test-model",
        messages: [{ role: "user", content: exercisePrompt(REQUEST) }],
        temperature: 0.7,
        response_format: { type: "json_object" },
      }),
    );
  });

  it.each([
    ["plain JSON", JSON.stringify({ questions: QUESTIONS })],
    ["a fence without a language", `\`\`\`\n${JSON.stringify({ questions: QUESTIONS })}\n\`\`\``],
    ["blanks around the JSON", `\n  ${JSON.stringify({ questions: QUESTIONS })}  \n`],
  ])("reads %s", async (_name, content) => {
    ai.chat(reply(content));
    expect((await generateExercise(REQUEST))?.questions).toMatchObject(QUESTIONS);
  });

  it.each<[string, ScriptedReply, unknown[], string]>([
    ["a reply without questions", reply(JSON.stringify({ items: QUESTIONS })), ["[exerciseService] 返回数据缺少 questions 数组"], "模型返回的内容里没有题目，请重试"],
    ["an empty question list", reply('{"questions": []}'), ["[exerciseService] 返回数据缺少 questions 数组"], "模型返回的内容里没有题目，请重试"],
    ["questions that are not objects", reply('{"questions": ["1+1=?"]}'), ["[exerciseService] 题目不是对象:", '{"questions": ["1+1=?"]}'], "模型返回的题目格式不对，无法作答，请重试"],
    ["a refused request", { status: 400, body: "bad request" }, ["[exerciseService] LLM 请求失败:", 400, "bad request"], "请求失败（HTTP 400）：bad request"],
    ["a refused key", { status: 401, body: "" }, ["[exerciseService] LLM 请求失败:", 401, ""], "API Key 无效或已过期，请在设置中检查"],
    [
      "a context too long",
      { status: 400, body: { error: { message: "maximum context length exceeded" } } },
      ["[exerciseService] LLM 请求失败:", 400, expect.any(String)],
      "上下文过长，请缩短对话或开始新对话（HTTP 400）：maximum context length exceeded",
    ],
    [
      "an empty balance",
      { status: 429, body: { error: { message: "您的账户余额不足，请充值后再试" } } },
      ["[exerciseService] LLM 请求失败:", 429, expect.any(String)],
      "账户余额不足或额度已用完（HTTP 429）：您的账户余额不足，请充值后再试",
    ],
    [
      "questions none of which can be answered",
      reply(JSON.stringify({ questions: [{ type: "single", content: "选哪个？", correctAnswer: "A" }, { type: "fill", content: "", correctAnswer: "1" }] })),
      ["[exerciseService] 没有可作答的题目:", expect.any(String)],
      "模型返回的题目都无法作答（缺少选项、答案或题干），请重试",
    ],
    ["an empty content", reply(""), ["[exerciseService] LLM 返回内容为空"], "模型没有返回内容，请重试"],
    ["no choices", { json: { choices: [] } }, ["[exerciseService] LLM 返回内容为空"], "模型没有返回内容，请重试"],
    [
      "a content that is not JSON",
      reply(`{not json ${"x".repeat(300)}`),
      ["[exerciseService] JSON 解析失败:", `{not json ${"x".repeat(190)}`],
      "模型返回的练习题不是有效的 JSON，请重试",
    ],
    ["a web page", { status: 200, body: "<html>oops</html>" }, ["[exerciseService] LLM 返回了网页:", "<html>oops</html>"], HTML_REPLY],
  ])("gives no set for %s, logs why and says why", async (_name, scripted, logged, reason) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat(scripted, scripted);
    expect(await generateExercise(REQUEST)).toBeUndefined();
    expect(warn).toHaveBeenCalledWith(...logged);
    expect(await tryGenerateExercise(REQUEST)).toEqual({ failure: reason });
  });

  it("fills in what the model left out of a question and numbers repeated ids anew", async () => {
    const questions = [
      { type: "fill", content: "a", correctAnswer: "1", subQuestions: [{ type: "fill", correctAnswer: "x" }] },
      { id: 7, content: "b", options: ["1", "2"], correctAnswer: "2", knowledgePoint: "  ", difficulty: "extreme" },
      { id: "7", content: "c", options: ["3", "4"], correctAnswer: "3", subject: "物理", knowledgePoint: "动量" },
    ];
    ai.chat(reply(JSON.stringify({ questions })));
    const exercise = await generateExercise(REQUEST);
    const fixed = { subject: "数学", knowledgePoint: '二次"函数"', difficulty: "hard" };
    expect(exercise?.questions).toEqual([
      { ...questions[0], ...fixed, id: "q1", subQuestions: [{ id: "q1-1", type: "fill", correctAnswer: "x" }] },
      { ...questions[1], ...fixed, id: "q2", type: "single" },
      { ...questions[2], ...fixed, id: "q3", type: "single", subject: "物理", knowledgePoint: "动量" },
    ]);
  });

  const CHOICE = { type: "single", content: "1+1=?", correctAnswer: "B" };
  it.each<[string, Record<string, unknown>, { options: string[]; correctAnswer: unknown } | undefined]>([
    ["options as a list", { ...CHOICE, options: ["1", "2"] }, { options: ["1", "2"], correctAnswer: "B" }],
    ["options as one text with letters", { ...CHOICE, options: "A. 甲 B. 乙 C. 丙 D. 丁" }, { options: ["甲", "乙", "丙", "丁"], correctAnswer: "B" }],
    ["options as lines with letters", { ...CHOICE, options: "A、$x^2$\nB、$2x$" }, { options: ["$x^2$", "$2x$"], correctAnswer: "B" }],
    ["options as an object keyed by letter", { ...CHOICE, options: { B: "乙", A: "甲" } }, { options: ["甲", "乙"], correctAnswer: "B" }],
    ["options as objects with text", { ...CHOICE, options: [{ text: "甲" }, { text: "乙" }] }, { options: ["甲", "乙"], correctAnswer: "B" }],
    ["a key naming an option by its text", { ...CHOICE, options: ["甲", "乙"], correctAnswer: "乙" }, { options: ["甲", "乙"], correctAnswer: "乙" }],
    ["no options", CHOICE, undefined],
    ["a single option", { ...CHOICE, options: ["2"] }, undefined],
    ["a key outside the options", { ...CHOICE, options: ["1", "2"], correctAnswer: "D" }, undefined],
    ["a true/false question without options", { type: "truefalse", content: "2>1", correctAnswer: true }, { options: ["对", "错"], correctAnswer: "对" }],
    ["a true/false question keyed 错误", { type: "truefalse", content: "1>2", correctAnswer: "错误" }, { options: ["对", "错"], correctAnswer: "错" }],
    ["a true/false question with its own options", { type: "truefalse", content: "1>2", options: ["正确", "错误"], correctAnswer: "B" }, { options: ["正确", "错误"], correctAnswer: "B" }],
    ["a true/false question without a key", { type: "truefalse", content: "1>2" }, undefined],
  ])("makes a choice question answerable or drops it: %s", async (_name, question, expected) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const fill = { type: "fill", content: "填空", correctAnswer: "1" };
    ai.chat(reply(JSON.stringify({ questions: [question, fill] })));
    const outcome = await tryGenerateExercise({ ...REQUEST, count: 2 });
    if (!("exercise" in outcome)) throw new Error(outcome.failure);
    const [first] = outcome.exercise.questions;
    if (expected) {
      expect(first).toMatchObject(expected);
      expect(outcome.dropped).toBe(0);
    } else {
      expect(outcome.exercise.questions.map((q) => q.content)).toEqual(["填空"]);
      expect(outcome.dropped).toBe(1);
    }
  });

  it("keeps no more questions than were asked for", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const many = Array.from({ length: 10_000 }, (_, i) => ({ type: "fill", content: `第${i + 1}题`, correctAnswer: String(i) }));
    ai.chat(reply(JSON.stringify({ questions: many })));
    const outcome = await tryGenerateExercise(REQUEST);
    if (!("exercise" in outcome)) throw new Error(outcome.failure);
    expect(outcome.exercise.questions.map((q) => q.content)).toEqual(["第1题", "第2题", "第3题"]);
    expect(outcome.dropped).toBe(0);
  });

  it("opens no set once the turn that asked for it is stopped", async () => {
    const stop = new AbortController();
    ai.chat(() => {
      stop.abort();
      return reply(JSON.stringify({ questions: [{ type: "fill", content: "a", correctAnswer: "1" }] })) as Reply;
    });
    expect(await tryGenerateExercise(REQUEST, { signal: stop.signal })).toEqual({ failure: GENERATION_CANCELLED });
  });

  it("gives up on a request that does not answer in time", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat({ hang: true, stallMs: 5000 });
    const started = Date.now();
    expect(await tryGenerateExercise(REQUEST, { timeoutMs: 300 })).toEqual({ failure: "模型请求超时（1 秒内没有回答），请重试" });
    expect(Date.now() - started).toBeLessThan(4000);
  });

  it("says the time-out, not a cancel, when the transport rejects with a plain AbortError as the web view's does", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(globalThis, "fetch").mockImplementation(
      (_input, init) =>
        new Promise((_resolve, reject) =>
          init?.signal?.addEventListener("abort", () => reject(new DOMException("The operation was aborted.", "AbortError"))),
        ),
    );
    expect(await tryGenerateExercise(REQUEST, { timeoutMs: 50 })).toEqual({ failure: "模型请求超时（1 秒内没有回答），请重试" });
  });

  it("gives no set when the server cannot be reached", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    settingsStore.setState({ models: [{ ...model, baseUrl: "http://127.0.0.1:9/v1" }] });
    expect(await generateExercise(REQUEST)).toBeUndefined();
    expect(warn).toHaveBeenCalledWith("[exerciseService] 生成练习题失败:", expect.any(String));
  });

  it.each<[string, Partial<ModelConfig> | null, string]>([
    ["no active model", null, NO_USABLE_MODEL],
    ["a model without a key", { apiKeyEncoded: "" }, NO_USABLE_MODEL],
    ["a key that cannot be decoded", { apiKeyEncoded: "qlsec1:AAAA" }, KEY_UNREADABLE],
    ["a plain-http address off this machine", { baseUrl: "http://api.example.com/v1" }, "API 地址必须以 https:// 开头（只有本机地址可以用 http://）"],
  ])("sends nothing with %s and says why", async (_name, change, reason) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    if (change) settingsStore.setState({ models: [{ ...model, ...change }] });
    else settingsStore.setState({ activeModelId: null });
    expect(await generateExercise(REQUEST)).toBeUndefined();
    expect(await tryGenerateExercise(REQUEST)).toEqual({ failure: reason });
    expect(ai.requests).toEqual([]);
  });
});

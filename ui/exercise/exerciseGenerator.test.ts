import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startAiServer, type AiServer, type ScriptedReply } from "../../tests/fixtures/ai-server/server.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { encodeKey, settingsStore, type ModelConfig } from "../settings";
import { KEY_UNREADABLE, NO_USABLE_MODEL } from "../ai";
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
    ["a refused request", { status: 400, body: "bad request" }, ["[exerciseService] LLM 请求失败:", 400, "bad request"], "模型服务拒绝了请求（HTTP 400）"],
    ["a refused key", { status: 401, body: "invalid key" }, ["[exerciseService] LLM 请求失败:", 401, "invalid key"], "API Key 无效或已过期，请在设置中检查"],
    ["an empty content", reply(""), ["[exerciseService] LLM 返回内容为空"], "模型没有返回内容，请重试"],
    ["no choices", { json: { choices: [] } }, ["[exerciseService] LLM 返回内容为空"], "模型没有返回内容，请重试"],
    [
      "a content that is not JSON",
      reply(`{not json ${"x".repeat(300)}`),
      ["[exerciseService] JSON 解析失败:", `{not json ${"x".repeat(190)}`],
      "模型返回的练习题不是有效的 JSON，请重试",
    ],
    ["a reply body that is not JSON", { status: 200, body: "<html>oops</html>" }, ["[exerciseService] 生成练习题失败:", expect.any(String)], "请求失败，请重试"],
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
      { id: 7, content: "b", correctAnswer: "2", knowledgePoint: "  ", difficulty: "extreme" },
      { id: "7", content: "c", correctAnswer: "3", subject: "物理", knowledgePoint: "动量" },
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

  it("gives up on a request that does not answer in time", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat({ hang: true, stallMs: 5000 });
    const started = Date.now();
    expect(await tryGenerateExercise(REQUEST, { timeoutMs: 300 })).toEqual({ failure: "模型请求超时（1 秒内没有回答），请重试" });
    expect(Date.now() - started).toBeLessThan(4000);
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

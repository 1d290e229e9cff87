import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startAiServer, type AiServer, type ScriptedReply } from "../../tests/fixtures/ai-server/server.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { encodeKey, settingsStore, type ModelConfig } from "../settings/index";
import { exercisePrompt, generateExercise, type ExerciseRequest } from "./exerciseGenerator";
import { openExerciseDatabase } from "./testing/exerciseDatabase";

let server: BridgeServer;
let ai: AiServer;
let model: ModelConfig;

const REQUEST: ExerciseRequest = { subject: "数学", topic: '二次"函数"', difficulty: "hard", questionType: "single", count: 3 };
const QUESTIONS = [{ id: "q1", type: "single", content: "1+1=?", options: ["1", "2"], correctAnswer: "2", explanation: "" }];

const reply = (content: unknown): ScriptedReply => ({ json: { choices: [{ message: { role: "assistant", content } }] } });

beforeAll(async () => {
  ({ server } = await openExerciseDatabase());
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
    expect((await generateExercise(REQUEST))?.questions).toEqual(QUESTIONS);
  });

  it.each<[string, ScriptedReply, unknown[]]>([
    ["a reply without questions", reply(JSON.stringify({ items: QUESTIONS })), ["[exerciseService] 返回数据缺少 questions 数组"]],
    ["an empty question list", reply('{"questions": []}'), ["[exerciseService] 返回数据缺少 questions 数组"]],
    ["a refused request", { status: 400, body: "bad request" }, ["[exerciseService] LLM 请求失败:", 400, "bad request"]],
    ["an empty content", reply(""), ["[exerciseService] LLM 返回内容为空"]],
    ["no choices", { json: { choices: [] } }, ["[exerciseService] LLM 返回内容为空"]],
    ["a content that is not JSON", reply(`{not json ${"x".repeat(300)}`), ["[exerciseService] JSON 解析失败:", `{not json ${"x".repeat(190)}`]],
    ["a reply body that is not JSON", { status: 200, body: "<html>oops</html>" }, ["[exerciseService] 生成练习题失败:", expect.any(String)]],
  ])("gives no set for %s and logs why", async (_name, scripted, logged) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat(scripted);
    expect(await generateExercise(REQUEST)).toBeUndefined();
    expect(warn).toHaveBeenCalledWith(...logged);
  });

  it("gives no set when the server cannot be reached", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    settingsStore.setState({ models: [{ ...model, baseUrl: "http://127.0.0.1:9/v1" }] });
    expect(await generateExercise(REQUEST)).toBeUndefined();
    expect(warn).toHaveBeenCalledWith("[exerciseService] 生成练习题失败:", expect.any(String));
  });

  it.each<[string, Partial<ModelConfig> | null]>([
    ["no active model", null],
    ["a model without a key", { apiKeyEncoded: "" }],
  ])("sends nothing with %s", async (_name, change) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    if (change) settingsStore.setState({ models: [{ ...model, ...change }] });
    else settingsStore.setState({ activeModelId: null });
    expect(await generateExercise(REQUEST)).toBeUndefined();
    expect(warn).toHaveBeenCalledWith("[exerciseService] 未配置可用模型或 API Key");
    expect(ai.requests).toEqual([]);
  });

  it.each<[string, Partial<ModelConfig>, RegExp]>([
    ["a key that cannot be decoded", { apiKeyEncoded: "qlsec1:AAAA" }, /解码失败/],
    ["a plain-http address off this machine", { baseUrl: "http://api.example.com/v1" }, /Production requires HTTPS/],
  ])("raises before sending for %s", async (_name, change, message) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    settingsStore.setState({ models: [{ ...model, ...change }] });
    await expect(generateExercise(REQUEST)).rejects.toThrow(message);
    expect(ai.requests).toEqual([]);
  });
});

import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startAiServer, type AiServer, type Reply, type ScriptedReply } from "../../tests/fixtures/ai-server/server.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { settingsStore, type ModelConfig } from "../settings";
import { taskRepository } from "./taskRepository";
import { taskService } from "./taskService";
import { taskStore } from "./taskStore";
import { emptyTasks, openTaskDatabase } from "./testing/taskDatabase";
import type { Task } from "./types";

let server: BridgeServer;
let db: Database;
let ai: AiServer;

function useModel(fields: Partial<ModelConfig> = {}): void {
  const model: ModelConfig = {
    id: "m1",
    name: "测试模型",
    modelName: "plan-model",
    baseUrl: ai.baseUrl,
    // An older plain-Base64 key, which decodes without the secret store.
    apiKeyEncoded: btoa("sk-plan"),
    enabled: true,
    connectionStatus: "connected",
    contextWindow: 8000,
    providerKind: "ollama",
    ...fields,
  };
  settingsStore.setState({ models: [model], activeModelId: model.id });
}

function answer(content: string): Reply {
  return { json: { choices: [{ index: 0, message: { role: "assistant", content } }] } };
}

const status = (taskId: string) => taskStore.getState().tasks.find((t) => t.id === taskId)?.planningStatus;
const phases = async (taskId: string) =>
  (await taskRepository.getPlans(taskId)).map((p) => [p.title, p.description, p.estimatedDuration, p.sortOrder, p.level, p.phaseType, p.status, p.subtaskId]);

let task: Task;

beforeAll(async () => {
  ({ server, db } = await openTaskDatabase());
  ai = await startAiServer();
});
afterAll(async () => {
  await ai.close();
  await server.stop();
});
beforeEach(async () => {
  ai.reset();
  await emptyTasks(db);
  useModel();
  task = (await taskStore.getState().addTask({
    title: '三角函数 "正弦定理"',
    description: "",
    category: "数学",
    priority: "high",
    status: "pending",
    dueDate: "2026-06-30",
    progress: 0,
  }))!;
  await taskRepository.createPlan({
    taskId: task.id, subtaskId: null, level: 1, phaseType: "custom", title: "旧阶段", description: "", sortOrder: 0, status: "done", estimatedDuration: 10,
  });
});
afterEach(() => vi.restoreAllMocks());

describe("generating a study plan", () => {
  it("sends one JSON-mode request with the prompt and stores the phases of a fenced reply", async () => {
    const plan = {
      goal: task.title,
      phases: [
        { name: "预习", description: "通读教材", tasks: [{ title: "读", estimatedMinutes: 20 }, { title: "记", estimatedMinutes: 0 }] },
        { name: "练习", description: "做题", tasks: [] },
        { description: "无名", tasks: [{ title: "复盘" }] },
      ],
    };
    let whileAsked: string | undefined;
    ai.chat(() => {
      whileAsked = status(task.id);
      return answer("好的，计划如下：\n```json\n" + JSON.stringify(plan, null, 2) + "\n```\n祝学习顺利");
    });
    await taskService.generatePlanning(task.id);

    expect(whileAsked).toBe("generating");
    expect(status(task.id)).toBe("ready");
    expect(await phases(task.id)).toEqual([
      ["预习", "通读教材", 50, 0, 1, "custom", "pending", null],
      ["练习", "做题", 30, 1, 1, "custom", "pending", null],
      ["阶段3", "无名", 30, 2, 1, "custom", "pending", null],
    ]);
    const [stored] = await db.select("SELECT planning_status FROM tasks WHERE id = $1", [task.id]);
    expect(stored).toEqual({ planning_status: "none" });

    const posts = ai.requests.filter((r) => r.method === "POST");
    expect(posts).toHaveLength(1);
    expect(posts[0].path).toBe("/v1/chat/completions");
    expect(posts[0].headers.authorization).toBe("Bearer sk-plan");
    expect(posts[0].headers["content-type"]).toBe("application/json");
    expect(posts[0].body).toEqual({
      model: "plan-model",
      messages: [{ role: "user", content: expect.any(String) }],
      temperature: 0.7,
      response_format: { type: "json_object" },
    });
    const prompt = (posts[0].body as { messages: { content: string }[] }).messages[0].content;
    expect(prompt).toBe(
      [
        "你是一位学习规划专家。请根据以下信息生成详细的学习任务计划。",
        "",
        '学习目标：三角函数 "正弦定理"',
        "描述：无",
        "可用时间：截止日期 2026-06-30",
        "",
        "请以 JSON 格式输出：",
        "{",
        '  "goal": "三角函数 \\"正弦定理\\"",',
        '  "subject": "根据内容推断学科",',
        '  "overview": "计划概述（1-2句话）",',
        '  "phases": [',
        "    {",
        '      "name": "阶段名称",',
        '      "description": "阶段描述",',
        '      "duration": "预计耗时",',
        '      "tasks": [',
        "        {",
        '          "title": "任务名称",',
        '          "description": "任务描述",',
        '          "estimatedMinutes": 30,',
        '          "resources": ["推荐资源"]',
        "        }",
        "      ]",
        "    }",
        "  ]",
        "}",
        "",
        "直接输出 JSON，不要包裹在代码块中。",
      ].join("\n"),
    );
    // The template inside the prompt stays valid JSON whatever the title holds.
    const template = prompt.slice(prompt.indexOf("{"), prompt.lastIndexOf("}") + 1);
    expect(JSON.parse(template).goal).toBe(task.title);
  });

  it("describes a task with a description and no due date", async () => {
    await taskStore.getState().updateTask(task.id, { description: "第一章", dueDate: "" });
    ai.chat(answer(JSON.stringify({ phases: [{ name: "一" }] })));
    await taskService.generatePlanning(task.id);
    const prompt = (ai.requests.find((r) => r.method === "POST")!.body as { messages: { content: string }[] }).messages[0].content;
    expect(prompt.split("\n").slice(3, 5)).toEqual(["描述：第一章", "可用时间：未设定"]);
    expect(await phases(task.id)).toEqual([["一", "", 30, 0, 1, "custom", "pending", null]]);
  });

  it.each<[string, ScriptedReply, string]>([
    ["an empty phase list", answer('{"phases": []}'), "[taskService] 返回数据缺少 phases 数组"],
    ["phases that are not a list", answer('{"phases": {"name": "一"}}'), "[taskService] 返回数据缺少 phases 数组"],
    ["a server error", { status: 500, body: "upstream down" }, "[taskService] LLM 请求失败:"],
    ["a reply that is not JSON", answer("先复习，再做题"), "[taskService] JSON 解析失败:"],
    ["an empty reply", answer(""), "[taskService] LLM 返回内容为空"],
    ["a body that is not JSON", { status: 200, body: "<html>", headers: { "Content-Type": "text/html" } }, "[taskService] 规划生成失败:"],
  ])("keeps the old phases and ends in error on %s", async (_, reply, logged) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat(reply);
    await taskService.generatePlanning(task.id);
    expect(status(task.id)).toBe("error");
    expect(await phases(task.id)).toEqual([["旧阶段", "", 10, 0, 1, "custom", "done", null]]);
    expect(warn.mock.calls.map(([first]) => first)).toEqual([logged]);
  });

  it("logs the status and body of a refused request", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat({ status: 500, body: "upstream down" });
    await taskService.generatePlanning(task.id);
    expect(warn).toHaveBeenCalledWith("[taskService] LLM 请求失败:", 500, "upstream down");
  });

  it("gives up on a request that stalls", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat({ hang: true, stallMs: 5000 });
    const started = Date.now();
    await taskService.generatePlanning(task.id, { timeoutMs: 300 });
    expect(Date.now() - started).toBeLessThan(4000);
    expect(status(task.id)).toBe("error");
    expect(String(warn.mock.calls[0][1])).toMatch(/超时/);
  });

  it.each<[string, () => void, string | null]>([
    ["no active model", () => settingsStore.setState({ models: [], activeModelId: null }), "[taskService] 未配置可用模型或 API Key"],
    ["a model without a key", () => useModel({ apiKeyEncoded: "" }), "[taskService] 未配置可用模型或 API Key"],
    ["a key that cannot be decoded", () => useModel({ apiKeyEncoded: "%%%" }), "[taskService] 规划生成失败:"],
    ["a base URL that would send the key in the clear", () => useModel({ baseUrl: "http://example.com/v1" }), "[taskService] 规划生成失败:"],
  ])("sends nothing and ends in error with %s", async (_, setUp, logged) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    setUp();
    await taskService.generatePlanning(task.id);
    expect(status(task.id)).toBe("error");
    expect(ai.requests).toEqual([]);
    expect(warn.mock.calls.map(([first]) => first)).toContain(logged);
  });

  it("ends in error for a task that is not in the list", async () => {
    await taskService.generatePlanning("missing");
    expect(ai.requests).toEqual([]);
    expect(taskStore.getState().tasks.map((t) => t.planningStatus)).toEqual(["none"]);
  });
});

import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startAiServer, type AiServer, type Reply, type ScriptedReply } from "../../tests/fixtures/ai-server/server.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { GENERATION_CANCELLED, HTML_REPLY, KEY_UNREADABLE, NO_USABLE_MODEL } from "../ai";
import { MAX_PLAN_PHASES, MAX_STEP_MINUTES } from "./planning";
import { settingsStore, type ModelConfig } from "../settings";
import { DEMO_TASKS } from "./demoTasks";
import { taskRepository } from "./taskRepository";
import { taskService } from "./taskService";
import { DEMO_TASK_READ_ONLY, taskStore } from "./taskStore";
import { choosePlanningModel } from "./testing/planningModel";
import { openPageDatabase } from "../data/testing/databases";
import { emptyTasks } from "./testing/taskDatabase";
import type { Task } from "./types";

let server: BridgeServer;
let db: Database;
let ai: AiServer;

const useModel = (fields: Partial<ModelConfig> = {}) => choosePlanningModel(ai.baseUrl, fields);
function answer(content: string): Reply {
  return { json: { choices: [{ index: 0, message: { role: "assistant", content } }] } };
}

const status = (taskId: string) => taskStore.getState().tasks.find((t) => t.id === taskId)?.planningStatus;
const planningError = (taskId: string) => taskStore.getState().tasks.find((t) => t.id === taskId)?.planningError;
const phases = async (taskId: string) =>
  (await taskRepository.getPlans(taskId)).map((p) => [p.title, p.description, p.estimatedDuration, p.sortOrder, p.level, p.phaseType, p.status, p.subtaskId]);

let task: Task;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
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

  it.each<[string, ScriptedReply, string, string]>([
    ["an empty phase list", answer('{"phases": []}'), "[taskService] 返回数据缺少 phases 数组", "模型返回的学习计划没有任何阶段，请重试"],
    ["phases that are not a list", answer('{"phases": {"name": "一"}}'), "[taskService] 返回数据缺少 phases 数组", "模型返回的学习计划没有任何阶段，请重试"],
    ["a server error", { status: 500, body: "upstream down" }, "[taskService] LLM 请求失败:", "服务暂时不可用，请稍后重试（HTTP 500）：upstream down"],
    ["a server error without a body", { status: 503, body: "" }, "[taskService] LLM 请求失败:", "服务暂时不可用，请稍后重试"],
    ["a refused key", { status: 401, body: "invalid key" }, "[taskService] LLM 请求失败:", "API Key 无效（HTTP 401）：invalid key"],
    ["a refused request", { status: 400, body: "bad" }, "[taskService] LLM 请求失败:", "请求失败（HTTP 400）：bad"],
    ["a refused request without a body", { status: 400, body: "" }, "[taskService] LLM 请求失败:", "模型服务拒绝了请求（HTTP 400）"],
    [
      "an unknown model",
      { status: 404, body: { error: { message: "The model `x` does not exist" } } },
      "[taskService] LLM 请求失败:",
      "模型不存在或接口地址有误（HTTP 404）：The model `x` does not exist",
    ],
    ["an error document with status 200", { json: { error: { message: "模型不存在" } } }, "[taskService] LLM 返回错误:", "模型服务返回错误：模型不存在"],
    [
      "content as a list of parts that is not JSON",
      { json: { choices: [{ index: 0, message: { role: "assistant", content: [{ type: "text", text: "先复习" }] } }] } },
      "[taskService] JSON 解析失败:",
      "模型返回的学习计划不是有效的 JSON，请重试",
    ],
    ["a reply that is not JSON", answer("先复习，再做题"), "[taskService] JSON 解析失败:", "模型返回的学习计划不是有效的 JSON，请重试"],
    ["an empty reply", answer(""), "[taskService] LLM 返回内容为空", "模型没有返回内容，请重试"],
    ["a web page", { status: 200, body: "<html><body>登录</body></html>", headers: { "Content-Type": "text/html" } }, "[taskService] LLM 返回了网页:", HTML_REPLY],
    ["a body that is neither JSON nor a page", { status: 200, body: "oops", headers: { "Content-Type": "text/plain" } }, "[taskService] LLM 返回内容为空", "模型没有返回内容，请重试"],
  ])("keeps the old phases and ends in error on %s, with the reason", async (_, reply, logged, reason) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat(reply);
    await taskService.generatePlanning(task.id);
    expect(status(task.id)).toBe("error");
    expect(planningError(task.id)).toBe(reason);
    expect(await phases(task.id)).toEqual([["旧阶段", "", 10, 0, 1, "custom", "done", null]]);
    expect(warn.mock.calls.map(([first]) => first)).toEqual([logged]);
  });

  it("logs the status and body of a refused request", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat({ status: 500, body: "upstream down" });
    await taskService.generatePlanning(task.id);
    expect(warn).toHaveBeenCalledWith("[taskService] LLM 请求失败:", 500, "upstream down");
  });

  it("writes nothing once the turn that asked for the plan is stopped", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const stop = new AbortController();
    ai.chat(() => {
      stop.abort();
      return answer(JSON.stringify({ phases: [{ name: "新阶段" }] }));
    });
    await taskService.generatePlanning(task.id, { signal: stop.signal });
    expect([status(task.id), planningError(task.id)]).toEqual(["error", GENERATION_CANCELLED]);
    expect(await phases(task.id)).toEqual([["旧阶段", "", 10, 0, 1, "custom", "done", null]]);
  });

  it("keeps at most the stated number of phases, each with a sane estimate", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const many: { name: string; tasks: { estimatedMinutes: unknown }[] }[] = Array.from({ length: 10_000 }, (_, i) => ({ name: `阶段${i + 1}`, tasks: [{ estimatedMinutes: 20 }] }));
    many[0] = { name: "负数", tasks: [{ estimatedMinutes: -500 }, { estimatedMinutes: 15 }] };
    many[1] = { name: "太长", tasks: [{ estimatedMinutes: 1e9 }] };
    many[2] = { name: "不是数", tasks: [{ estimatedMinutes: "很久" }] };
    ai.chat(answer(JSON.stringify({ phases: many })));
    await taskService.generatePlanning(task.id);
    const stored = await phases(task.id);
    expect(stored).toHaveLength(MAX_PLAN_PHASES);
    expect(stored.slice(0, 4).map(([title, , minutes]) => [title, minutes])).toEqual([
      ["负数", 30 + 15],
      ["太长", MAX_STEP_MINUTES],
      ["不是数", 30],
      ["阶段4", 20],
    ]);
  });

  it("gives up on a request that stalls", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat({ hang: true, stallMs: 5000 });
    const started = Date.now();
    await taskService.generatePlanning(task.id, { timeoutMs: 300 });
    expect(Date.now() - started).toBeLessThan(4000);
    expect(status(task.id)).toBe("error");
    expect(planningError(task.id)).toBe("模型请求超时（1 秒内没有回答），请重试");
    expect(String(warn.mock.calls[0][1])).toMatch(/超时/);
  });

  it.each<[string, () => void, string, string]>([
    ["no active model", () => settingsStore.setState({ models: [], activeModelId: null }), "[taskService] 未配置可用模型或 API Key", NO_USABLE_MODEL],
    ["a model without a key", () => useModel({ apiKeyEncoded: "" }), "[taskService] 未配置可用模型或 API Key", NO_USABLE_MODEL],
    ["a key that cannot be decoded", () => useModel({ apiKeyEncoded: "%%%" }), "[taskService] 规划生成失败:", KEY_UNREADABLE],
    [
      "a base URL that would send the key in the clear",
      () => useModel({ baseUrl: "http://example.com/v1" }),
      "[taskService] 规划生成失败:",
      "API 地址必须以 https:// 开头（只有本机地址可以用 http://）",
    ],
  ])("sends nothing and ends in error with %s, saying why", async (_, setUp, logged, reason) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    setUp();
    await taskService.generatePlanning(task.id);
    expect(status(task.id)).toBe("error");
    expect(planningError(task.id)).toBe(reason);
    expect(ai.requests).toEqual([]);
    expect(warn.mock.calls.map(([first]) => first)).toContain(logged);
  });

  it("asks nothing for an example task, which has no row for a plan", async () => {
    taskStore.setState({ tasks: [...DEMO_TASKS] });
    await taskService.generatePlanning("demo-2");
    expect(status("demo-2")).toBe("error");
    expect(planningError("demo-2")).toBe(DEMO_TASK_READ_ONLY);
    expect(ai.requests).toEqual([]);
  });

  it("clears the reason of an earlier failure when a later generation succeeds", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    ai.chat({ status: 500, body: "down" }, answer(JSON.stringify({ phases: [{ name: "一" }] })));
    await taskService.generatePlanning(task.id);
    expect(planningError(task.id)).toBe("服务暂时不可用，请稍后重试（HTTP 500）：down");
    await taskService.generatePlanning(task.id);
    expect([status(task.id), planningError(task.id)]).toEqual(["ready", undefined]);
  });

  it("ends in error for a task that is not in the list", async () => {
    await taskService.generatePlanning("missing");
    expect(ai.requests).toEqual([]);
    expect(taskStore.getState().tasks.map((t) => t.planningStatus)).toEqual(["none"]);
  });
});

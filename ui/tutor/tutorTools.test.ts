// @vitest-environment jsdom
// The tutor's tools against the real bridge and a real SQLite file: what the
// registry offers the model, the diagram kinds' schema against what the
// renderers read, and the tools that load a store or call a generator.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startAiServer, type AiServer } from "../../tests/fixtures/ai-server/server.mjs";
import { defaultPermissionPolicy, toolRegistry, toToolSchemas, type ToolContext } from "../ai";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { openPageDatabase } from "../data/testing/databases";
import { ALL_KINDS, registeredKinds } from "../draw/engine";
import { renderRecorded } from "../draw/engine/testing/renderRecorded";
import { useExerciseStore, weakPointStore } from "../exercise";
import { knowledgeStore, searchKnowledge } from "../knowledge";
import { noteStore } from "../notes";
import { encodeKey, settingsStore } from "../settings";
import { taskStore } from "../tasks";
import { registerTutorTools } from "./tutorTools";

let server: BridgeServer;
let db: Database;
let ai: AiServer;

const context: ToolContext = {
  db: { searchKnowledge, getWeakPoints: () => weakPointStore.getState().weakPoints },
  settings: { activeProvider: "openai", activeModel: "test-model", baseUrl: "" },
  fs: { readTextFile: () => Promise.reject(new Error("no files")), writeTextFile: () => Promise.reject(new Error("no files")) },
  fetch: (input, init) => fetch(input, init),
};

const run = async (name: string, args: Record<string, unknown>) => {
  const result = await toolRegistry.getTool(name)!.execute(args, context);
  return typeof result === "string" ? result : result.content;
};

const jsonReply = (content: unknown) => ({ json: { choices: [{ message: { role: "assistant", content: JSON.stringify(content) } }] } });

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
  ai = await startAiServer();
  const model = {
    id: "m1",
    name: "测试模型",
    modelName: "test-model",
    baseUrl: ai.baseUrl,
    apiKeyEncoded: await encodeKey("sk-tutor"),
    enabled: true,
    connectionStatus: "connected" as const,
    contextWindow: 0,
    providerKind: "openai",
  };
  settingsStore.setState({ models: [model], activeModelId: model.id });
  registerTutorTools();
});
afterAll(async () => {
  await ai.close();
  await server.stop();
});
beforeEach(() => ai.reset());

describe("the registry", () => {
  it("offers the tools the policy names, except web search, each described in Chinese with an object schema", () => {
    const schemas = toToolSchemas();
    expect(schemas.map((s) => s.function.name)).toEqual([
      "search_knowledge",
      "analyze_weakpoints",
      "math_draw",
      "omnidraw_draw",
      "generate_task_planning",
      "generate_exercise",
      "grade_answer",
      "summarize_notes",
    ]);
    for (const { function: fn } of schemas) {
      expect(fn.description, fn.name).toMatch(/[\u4e00-\u9fff]/);
      expect(fn.parameters.type, fn.name).toBe("object");
      const properties = fn.parameters.properties as Record<string, { description?: string }>;
      for (const required of (fn.parameters.required as string[] | undefined) ?? []) expect(properties[required], `${fn.name}.${required}`).toBeDefined();
      for (const [member, schema] of Object.entries(properties)) expect(schema.description, `${fn.name}.${member}`).toMatch(/[\u4e00-\u9fff]/);
    }
    expect(toolRegistry.getTool("web_search")).toBeUndefined();
  });

  it.each([
    ["search_knowledge", "allow"],
    ["analyze_weakpoints", "allow"],
    ["math_draw", "ask"],
    ["omnidraw_draw", "ask"],
    ["generate_task_planning", "ask"],
    ["generate_exercise", "ask"],
    ["grade_answer", "ask"],
    ["summarize_notes", "ask"],
  ])("%s is decided %s, and is marked for confirmation when asked", (name, decision) => {
    const tool = toolRegistry.getTool(name)!;
    expect(defaultPermissionPolicy.decide(name, tool.readOnly).decision).toBe(decision);
    expect(toToolSchemas([tool])[0].function.description.endsWith("[需要用户确认]")).toBe(decision === "ask");
  });
});

describe("the diagram tool's kinds", () => {
  const SELECTORS = ["scene", "type", "style", "system", "graphType", "topology"];

  it("lists every kind of the kind list, in the engine's order, each with its guide", () => {
    const diagram = (toolRegistry.getTool("omnidraw_draw")!.schema.properties as Record<string, { properties: Record<string, { enum?: string[]; description?: string }> }>).diagram;
    expect(diagram.properties.kind.enum).toEqual(ALL_KINDS.map((kind) => kind.id));
    expect(diagram.properties.kind.enum).toEqual(registeredKinds());
    for (const { id: kind, guide } of ALL_KINDS) {
      for (const field of Object.keys(guide.fields)) expect(diagram.properties.config.description).toContain(`${field}: ${guide.fields[field]}`);
      expect(diagram.properties.config.description).toContain(`${kind}（${guide.description}）`);
    }
  });

  it.each(ALL_KINDS.map(({ id, guide }) => [id, guide] as const))("%s names every config field its renderer reads, in each of its variants", (kind, guide) => {
    const selector = SELECTORS.find((name) => guide.fields[name]?.includes("|"));
    const variants = selector ? guide.fields[selector].split("|").map((value) => ({ [selector]: value })) : [{}];
    const read = new Set<string>();
    for (const variant of variants) {
      const config = new Proxy(variant, {
        getOwnPropertyDescriptor: (target, key) => (read.add(String(key)), Reflect.getOwnPropertyDescriptor(target, key)),
        get: (target, key, receiver) => (typeof key === "string" && read.add(key), Reflect.get(target, key, receiver)),
      });
      renderRecorded({ kind, config });
    }
    expect([...read].filter((name) => !Object.hasOwn(guide.fields, name))).toEqual([]);
  });

  it("refuses a kind the engine does not draw, naming the kinds it does", async () => {
    await expect(run("omnidraw_draw", { action: "draw", diagram: { kind: "physics:unicorn", config: {} } })).rejects.toThrow(/未知的图形类型 "physics:unicorn".*physics:force/);
    const result = JSON.parse(await run("omnidraw_draw", { action: "draw", title: "力", diagram: { kind: "chem:periodic" } }));
    expect(result).toEqual({ action: "draw", title: "力", diagram: { kind: "chem:periodic", config: {} } });
  });
});

describe("the tools that read and make study records", () => {
  it("search_knowledge loads the knowledge graph on first use and answers from its seeded nodes", async () => {
    await db.execute("DELETE FROM knowledge_nodes");
    knowledgeStore.setState({ nodes: [], edges: [], loaded: false });
    const found = JSON.parse(await run("search_knowledge", { query: "定语从句" }));
    expect(found.nodes).toContainEqual(expect.objectContaining({ label: "定语从句", subject: "英语", description: "Relative clauses" }));
    expect(knowledgeStore.getState().loaded).toBe(true);
  });

  it("generate_exercise opens the generated set in the exercise store, and reports a reply without questions", async () => {
    useExerciseStore.getState().reset();
    const question = { id: "q1", type: "single", subject: "数学", knowledgePoint: "导数", difficulty: "easy", content: "x^2 的导数？", options: ["2x", "x"], correctAnswer: "A", explanation: "" };
    ai.chat(jsonReply({ questions: [question] }), jsonReply({ nothing: true }));
    const made = JSON.parse(await run("generate_exercise", { subject: "数学", topic: "导数", count: 1 }));
    expect(made.title).toBe("导数 练习");
    expect(useExerciseStore.getState().exercise?.questions.map((q) => q.content)).toEqual(["x^2 的导数？"]);
    await expect(run("generate_exercise", { subject: "数学", topic: "导数" })).rejects.toThrow("练习题生成失败：模型返回的内容里没有题目，请重试");
    expect(useExerciseStore.getState().exercise?.topic).toBe("导数");
    await expect(run("generate_exercise", { subject: "数学", topic: "导数", count: 500 })).rejects.toThrow(/count/);
    expect(ai.requests.filter((r) => r.method === "POST")).toHaveLength(2);
  });

  it("generate_task_planning stores the plan of the task named, and says which tasks there are when none fits", async () => {
    const now = new Date().toISOString();
    await db.execute("DELETE FROM tasks");
    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', '复习导数', $1, $1)", [now]);
    await taskStore.getState().loadFromDB();
    ai.chat(jsonReply({ goal: "复习导数", phases: [{ name: "回顾定义", description: "极限", tasks: [{ title: "读书", estimatedMinutes: 20 }] }] }));
    const plan = JSON.parse(await run("generate_task_planning", { taskTitle: "复习导数" }));
    expect(plan.phases).toEqual([{ phaseType: "custom", title: "回顾定义", description: "极限", estimatedMinutes: 20 }]);
    expect(await db.select("SELECT title FROM task_plans WHERE task_id = 't1'")).toEqual([{ title: "回顾定义" }]);
    await expect(run("generate_task_planning", { taskTitle: "背单词" })).rejects.toThrow("没有名为「背单词」的任务，现有任务：复习导数");
  });

  it("changes nothing once the turn that called them is stopped while the model answers", async () => {
    const now = new Date().toISOString();
    await db.execute("DELETE FROM tasks");
    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', '复习导数', $1, $1)", [now]);
    await taskStore.getState().loadFromDB();
    useExerciseStore.getState().reset();
    const stop = new AbortController();
    const stoppingAt = (content: unknown) => () => {
      stop.abort();
      return jsonReply(content);
    };
    ai.chat(
      stoppingAt({ goal: "复习导数", phases: [{ name: "新阶段" }] }),
      stoppingAt({ questions: [{ type: "fill", content: "1+1=?", correctAnswer: "2" }] }),
    );
    const runStopped = (name: string, args: Record<string, unknown>) => toolRegistry.getTool(name)!.execute(args, context, stop.signal);
    await expect(runStopped("generate_task_planning", { taskTitle: "复习导数" })).rejects.toThrow("已停止生成，结果没有保存");
    expect(await db.select("SELECT title FROM task_plans WHERE task_id = 't1'")).toEqual([]);
    await expect(runStopped("generate_exercise", { subject: "数学", topic: "导数", count: 1 })).rejects.toThrow("已停止生成，结果没有保存");
    expect(useExerciseStore.getState().exercise).toBeNull();
  });

  it("summarize_notes loads the notes and hands over their text without markup", async () => {
    const now = new Date().toISOString();
    await db.execute("DELETE FROM notes");
    await db.execute("INSERT INTO notes (id, title, content, subject, created_at, updated_at) VALUES ('n1', '牛顿定律', '<p>惯性<b>定律</b></p>', '物理', $1, $1)", [now]);
    noteStore.setState({ notes: [], loaded: false });
    const text = await run("summarize_notes", { query: "牛顿" });
    expect(text).toContain("## 牛顿定律（物理");
    expect(text).toContain("惯性定律");
    expect(text).not.toContain("<b>");
    expect(await run("summarize_notes", { query: "化学" })).toBe("没有与「化学」相关的笔记。");
  });
});

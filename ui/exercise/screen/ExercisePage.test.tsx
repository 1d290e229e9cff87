// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { StrictMode } from "react";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../../bridge/testing/bridgeServer";
import type { Database } from "../../data/database";
import { finishChunk, startAiServer, textChunk, toolCallChunk, type AiServer, type ScriptedReply } from "../../../tests/fixtures/ai-server/server.mjs";
import { idleText, streamTimeouts } from "../../ai";
import { registerTutorTools } from "../../tutor";
import { localMinute, ToastProvider } from "../../kit";
import { settingsStore, type ModelConfig } from "../../settings";
import { DEMO_EXERCISE } from "../demoExercise";
import { useExerciseStore } from "../exerciseStore";
import { insertRow, openPageDatabase } from "../../data/testing/databases";
import { emptyExercises, settledRows } from "../testing/exerciseDatabase";
import type { Exercise } from "../types";
import { assistantPrompt } from "./ExerciseAssistant";
import { ExercisePage } from "./ExercisePage";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(async () => {
  await emptyExercises(db, { loaded: true });
  useExerciseStore.getState().reset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function open(state?: unknown) {
  return render(
    <StrictMode>
      <ToastProvider>
        <MemoryRouter initialEntries={[{ pathname: "/exercise", state }]}>
          <ExercisePage />
        </MemoryRouter>
      </ToastProvider>
    </StrictMode>,
  );
}

const MODEL: ModelConfig = {
  id: "m",
  name: "m",
  modelName: "gpt-4o",
  baseUrl: "https://api.example.com/v1",
  apiKeyEncoded: "qlsec1:AAAA",
  enabled: true,
  connectionStatus: "connected",
  contextWindow: 0,
  providerKind: "openai",
};

const clock = () => document.querySelector("[data-exercise-clock]")!.textContent;
const card = (id: string) => document.querySelector(`[data-question-card="${id}"]`)!.parentElement!;
const option = (id: string, letter: string) => card(id).querySelector<HTMLButtonElement>(`[data-option="${letter}"]`)!;
const tick = (ms: number) => act(async () => vi.advanceTimersByTime(ms));

describe("the clock", () => {
  it("starts at 00:00 on the demo set, counts seconds, pauses, and stops when graded", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    open();
    expect(screen.getByText("定语从句练习")).toBeTruthy();
    expect(screen.getByText("English  ·  Relative Clauses  ·  medium", { normalizer: (text) => text })).toBeTruthy();
    expect(clock()).toBe("00:00");
    await tick(75_000);
    expect(clock()).toBe("01:15");
    fireEvent.click(screen.getByRole("button", { name: "暂停" }));
    await tick(10_000);
    expect(clock()).toBe("01:15");
    fireEvent.click(screen.getByRole("button", { name: "继续" }));
    await tick(2_000);
    expect(clock()).toBe("01:17");
    fireEvent.click(screen.getByRole("button", { name: "提交并评分" }));
    expect(screen.queryByRole("button", { name: "暂停" })).toBeNull();
    await tick(5_000);
    expect(clock()).toBe("01:17");
  });

  it("keeps a set already in the store as it was, with the clock paused at 00:00", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    useExerciseStore.getState().setExercise(DEMO_EXERCISE);
    useExerciseStore.getState().setAnswer("4", "where");
    open();
    expect(card("4").querySelector("textarea")!.value).toBe("where");
    await tick(3_000);
    expect(clock()).toBe("00:00");
    expect(screen.getByRole("button", { name: "继续" })).toBeTruthy();
  });
});

describe("answering", () => {
  it("clears a single choice picked twice and builds a multiple answer in click order", () => {
    open();
    fireEvent.click(option("1", "B"));
    expect(useExerciseStore.getState().answers["1"]).toBe("B");
    expect(option("1", "B").getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(option("1", "B"));
    expect(useExerciseStore.getState().answers["1"]).toBe("");
    for (const letter of ["C", "A", "D", "C"]) fireEvent.click(option("3", letter));
    expect(useExerciseStore.getState().answers["3"]).toEqual(["A", "D"]);
  });

  it("offers the three placeholders and no input where a type has none", () => {
    const set: Exercise = {
      ...DEMO_EXERCISE,
      id: "types",
      questions: [
        { ...DEMO_EXERCISE.questions[3], id: "e", type: "essay" },
        { ...DEMO_EXERCISE.questions[3], id: "p", type: "proof", score: 5 },
        { ...DEMO_EXERCISE.questions[3], id: "f", type: "fill" },
        { ...DEMO_EXERCISE.questions[3], id: "m", type: "matching" },
        { ...DEMO_EXERCISE.questions[0], id: "s", options: undefined },
      ],
    };
    open({ exercise: set });
    expect(card("e").querySelector("textarea")!.getAttribute("placeholder")).toBe("写下你的作文...");
    expect(card("e").querySelector("textarea")!.getAttribute("rows")).toBe("8");
    expect(card("p").querySelector("textarea")!.getAttribute("placeholder")).toBe("写下你的步骤...");
    expect(within(card("p")).getByText("5 pts")).toBeTruthy();
    expect(card("f").querySelector("textarea")!.getAttribute("rows")).toBe("3");
    expect(card("f").querySelector("textarea")!.getAttribute("placeholder")).toBe("你的答案...");
    expect(within(card("m")).getByText("匹配")).toBeTruthy();
    expect(card("m").querySelector("textarea, [data-option]")).toBeNull();
    expect(card("s").querySelector("textarea, [data-option]")).toBeNull();
  });
});

describe("submitting", () => {
  it("marks every card wrong for an empty demo set, records four weak points and one exercise record", async () => {
    open();
    fireEvent.click(screen.getByRole("button", { name: "提交并评分" }));
    const summary = document.querySelector<HTMLElement>("[data-result-summary]")!;
    expect(summary.querySelector("[data-result-count]")!.textContent).toBe("0/ 5");
    for (const text of ["0 正确", "5 错误", "正确率 0%", "薄弱知识点"]) expect(within(summary).getByText(text)).toBeTruthy();
    expect([...summary.querySelectorAll("[data-weak-point]")].map((chip) => chip.textContent)).toEqual([
      "Relative pronoun which/that",
      "Relative pronoun whose",
      "Relative adverb where",
      "Relative pronoun who",
    ]);
    expect([...document.querySelectorAll("[data-grade-label]")].map((label) => label.textContent)).toEqual(Array(5).fill("错误"));
    fireEvent.click(within(card("1")).getByRole("button", { name: "查看解析" }));
    expect(card("1").querySelector("[data-analysis]")!.textContent).toBe("Not answered.");
    expect(within(card("3")).getByText("that、which")).toBeTruthy();

    await waitFor(async () => expect(await settledRows(db, "SELECT id FROM exercise_records")).toHaveLength(1));
    const [record] = await settledRows(db, "SELECT title, score, correct_count, total_count, completed_at FROM exercise_records");
    expect(record).toMatchObject({ title: "定语从句练习", score: 0, correct_count: 0, total_count: 5 });
    expect(await settledRows(db, "SELECT knowledge_node_id FROM weak_points")).toHaveLength(4);
  });

  it("grades the right options, marks the key options and lists only the points answered wrongly", async () => {
    open();
    fireEvent.click(option("1", "B"));
    fireEvent.click(option("2", "A"));
    fireEvent.click(option("3", "B"));
    fireEvent.click(option("3", "A"));
    fireEvent.change(card("4").querySelector("textarea")!, { target: { value: "Where" } });
    fireEvent.change(card("5").querySelector("textarea")!, { target: { value: "The man who is wearing a blue shirt" } });
    fireEvent.click(screen.getByRole("button", { name: "提交并评分" }));

    expect([...document.querySelectorAll("[data-grade-label]")].map((label) => label.textContent)).toEqual([
      "正确",
      "错误",
      "正确",
      "正确",
      "部分正确",
    ]);
    const keyOptions = (id: string) => [...card(id).querySelectorAll("[data-key-option]")].map((b) => b.getAttribute("data-option"));
    expect([keyOptions("1"), keyOptions("2"), keyOptions("3")]).toEqual([["B"], ["C"], ["A", "B"]]);
    expect(within(option("2", "A")).getByLabelText("错选")).toBeTruthy();
    expect(option("1", "A").disabled).toBe(true);
    expect(card("4").className).toContain("border-l-success");
    expect(card("2").className).toContain("border-l-error");
    expect(card("5").className).toContain("border-l-warning");
    const summary = document.querySelector<HTMLElement>("[data-result-summary]")!;
    expect(within(summary).getByText("正确率 60%")).toBeTruthy();
    expect([...summary.querySelectorAll("[data-weak-point]")].map((chip) => chip.textContent)).toEqual([
      "Relative pronoun whose",
      "Relative pronoun who",
    ]);
  });

  it("starts the same set again on 重试, with the answers and the clock cleared", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    open();
    await tick(4_000);
    fireEvent.click(option("1", "B"));
    fireEvent.click(screen.getByRole("button", { name: "提交并评分" }));
    fireEvent.click(screen.getByRole("button", { name: "重试" }));
    expect(useExerciseStore.getState()).toMatchObject({ graded: false, answers: {}, exercise: DEMO_EXERCISE });
    expect(option("1", "B").getAttribute("aria-pressed")).toBe("false");
    expect(clock()).toBe("00:00");
    await tick(2_000);
    expect(clock()).toBe("00:02");
    expect(screen.getByRole("button", { name: "提交并评分" })).toBeTruthy();
  });
});

describe("a set handed over", () => {
  const handed: Exercise = { ...DEMO_EXERCISE, id: "given", title: "函数 练习", questions: [DEMO_EXERCISE.questions[3]] };

  it("is used instead of the demo set", () => {
    open({ exercise: handed });
    expect(screen.getByText("函数 练习")).toBeTruthy();
    expect(document.querySelectorAll("[data-question-card]")).toHaveLength(1);
  });

  it.each([
    ["with repeated ids", { ...handed, questions: [DEMO_EXERCISE.questions[0], { ...DEMO_EXERCISE.questions[1], id: "1" }] }],
    ["without questions", { ...handed, questions: [] }],
    ["that is not a set", "nonsense"],
  ])("%s is refused with a message, and the demo set opens", (_name, exercise) => {
    open({ exercise });
    expect(screen.getByText("传入的练习题无效（没有题目或题号重复），未能打开")).toBeTruthy();
    expect(screen.getByText("定语从句练习")).toBeTruthy();
  });
});

describe("generating a set", () => {
  let ai: AiServer;
  const GENERATED = [
    { id: "g1", type: "single", content: "sin 30° = ?", options: ["1/2", "1"], correctAnswer: "1/2", explanation: "特殊角" },
    { id: "g2", type: "fill", content: "cos 0° = ?", correctAnswer: "1", explanation: "", knowledgePoint: "余弦" },
  ];
  const reply = (content: string): ScriptedReply => ({ json: { choices: [{ message: { role: "assistant", content } }] } });

  beforeAll(async () => {
    ai = await startAiServer();
  });
  afterAll(() => ai.close());
  beforeEach(async () => {
    ai.reset();
    settingsStore.setState({
      models: [{ ...MODEL, baseUrl: ai.baseUrl, apiKeyEncoded: btoa("sk-exercise") }],
      activeModelId: MODEL.id,
    });
  });

  function fillForm(fields: Record<string, string>) {
    fireEvent.click(screen.getByRole("button", { name: "AI 出题" }));
    const form = within(screen.getByRole("form", { name: "AI 出题" }));
    for (const [label, value] of Object.entries(fields)) fireEvent.change(form.getByLabelText(label), { target: { value } });
    fireEvent.click(form.getByRole("button", { name: "生成练习" }));
  }

  it("asks the active model for the set described, shows the progress, and opens the set with the clock at zero", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const body = JSON.stringify({ choices: [{ message: { role: "assistant", content: JSON.stringify({ questions: GENERATED }) } }] });
    ai.chat({ raw: body, split: [10], gapMs: 1000, headers: { "Content-Type": "application/json" } });
    open();
    await tick(5_000);
    fillForm({ 学科: "数学", 知识点: "三角函数", 难度: "hard", 题型: "fill", 题目数量: "2" });
    expect(await screen.findByText("正在生成练习题，请稍候...")).toBeTruthy();
    expect(await screen.findByText("三角函数 练习", {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.queryByText("正在生成练习题，请稍候...")).toBeNull();
    expect(clock()).toBe("00:00");
    await tick(2_000);
    expect(clock()).toBe("00:02");
    expect(document.querySelectorAll("[data-question-card]")).toHaveLength(2);
    expect(within(card("g2")).getByText("余弦")).toBeTruthy();
    expect(within(card("g1")).getByText("三角函数")).toBeTruthy();

    const [request] = ai.requests.filter((r) => r.method === "POST");
    expect(request.headers.authorization).toBe("Bearer sk-exercise");
    const prompt = (request.body as { messages: { content: string }[] }).messages[0].content;
    expect(prompt.split("\n").slice(2, 7)).toEqual(["学科：数学", "知识点：三角函数", "难度：hard", "题型：fill", "题目数量：2"]);
  });

  it.each<[string, () => void, string]>([
    ["no model", () => settingsStore.setState({ models: [], activeModelId: null }), "生成失败：未配置可用模型或 API Key，请先在设置中添加模型并填写 API Key"],
    ["a refused key", () => ai.chat({ status: 401, body: "invalid api key" }), "生成失败：API Key 无效（HTTP 401）：invalid api key"],
    ["an answer that is not a set", () => ai.chat(reply('{"items": []}')), "生成失败：模型返回的内容里没有题目，请重试"],
  ])("says why for %s and keeps the demo set", async (_name, setUp, shown) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    setUp();
    open();
    fillForm({ 学科: "数学", 知识点: "三角函数" });
    expect((await screen.findByRole("alert", {}, { timeout: 10_000 })).textContent).toBe(shown);
    expect(screen.getByText("定语从句练习")).toBeTruthy();
  });

  it.each([
    [{ 学科: "数学", 知识点: "  " }, "请填写学科和知识点"],
    [{ 学科: "数学", 知识点: "函数", 题目数量: "0" }, "题目数量请填写 1 到 20 之间的整数"],
  ])("refuses fields %o without asking the model", async (fields, shown) => {
    open();
    fillForm(fields);
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
    expect(ai.requests).toEqual([]);
  });

  it("grades and records a generated set, lists the record, and 重试 starts the same set again", async () => {
    ai.chat(reply(JSON.stringify({ questions: GENERATED })));
    open();
    expect(await screen.findByText("还没有练习记录，提交一套练习后会记在这里。")).toBeTruthy();
    fillForm({ 学科: "数学", 知识点: "三角函数" });
    await screen.findByText("三角函数 练习", {}, { timeout: 10_000 });
    fireEvent.click(option("g1", "A"));
    fireEvent.change(card("g2").querySelector("textarea")!, { target: { value: "0" } });
    fireEvent.click(screen.getByRole("button", { name: "提交并评分" }));

    const recordRow = await waitFor(() => {
      const rows = document.querySelectorAll<HTMLElement>("[data-exercise-record]");
      expect(rows).toHaveLength(1);
      return rows[0];
    }, { timeout: 10_000 });
    const [stored] = await settledRows(db, "SELECT title, score, correct_count, total_count, completed_at FROM exercise_records");
    expect(stored).toMatchObject({ title: "三角函数 练习", score: 50, correct_count: 1, total_count: 2 });
    expect(recordRow.textContent).toBe(`${localMinute(String(stored.completed_at))}三角函数 练习50%(1/2)`);
    expect(await settledRows(db, "SELECT knowledge_node_id, wrong_count, correct_streak FROM weak_points")).toEqual([
      { knowledge_node_id: "余弦", wrong_count: 1, correct_streak: 0 },
    ]);
    expect([...document.querySelectorAll("[data-weak-point]")].map((chip) => chip.textContent)).toEqual(["余弦"]);

    fireEvent.click(screen.getByRole("button", { name: "重试" }));
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("三角函数 练习");
    expect(useExerciseStore.getState()).toMatchObject({ graded: false, answers: {} });
    expect(clock()).toBe("00:00");
  });
});

describe("the records of years of practice", () => {
  it("lists the newest twenty without their questions, and twenty more on each press", async () => {
    const start = Date.parse("2026-03-01T08:00:00.000Z");
    for (let i = 0; i < 45; i++) {
      const at = new Date(start + i * 3_600_000).toISOString();
      await insertRow(db, "exercise_records", {
        id: `r${i}`,
        title: `练习 ${i}`,
        question_type: "single",
        questions: i === 44 ? "not json" : "[]",
        score: i,
        correct_count: 1,
        total_count: 2,
        created_at: at,
        completed_at: at,
      });
    }
    open();
    const titles = () => [...document.querySelectorAll("[data-exercise-record]")].map((row) => row.children[1].textContent);
    await waitFor(() => expect(titles()).toHaveLength(20));
    expect(titles().slice(0, 2)).toEqual(["练习 44", "练习 43"]);
    expect(screen.getByText("共 45 次")).toBeTruthy();
    const more = () => document.querySelector<HTMLElement>("[data-exercise-records-more]");
    expect(more()!.textContent).toBe("显示更早的记录（还有 25 次）");
    fireEvent.click(more()!);
    await waitFor(() => expect(titles()).toHaveLength(40));
    expect(more()!.textContent).toBe("显示更早的记录（还有 5 次）");
    fireEvent.click(more()!);
    await waitFor(() => expect(titles()).toHaveLength(45));
    expect(titles().at(-1)).toBe("练习 0");
    expect(more()).toBeNull();
  });
});

describe("a set opened from elsewhere", () => {
  it("replaces the open set and starts its clock at zero, once", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    open();
    await tick(3_000);
    const other: Exercise = { ...DEMO_EXERCISE, id: "tool", title: "工具 练习", questions: [DEMO_EXERCISE.questions[3]] };
    act(() => {
      expect(useExerciseStore.getState().openExercise(other)).toBe(true);
    });
    expect(screen.getByText("工具 练习")).toBeTruthy();
    expect(clock()).toBe("00:00");
    await tick(1_000);
    expect(clock()).toBe("00:01");
    expect(useExerciseStore.getState().startPending).toBe(false);
  });
});

describe("formulas in a set", () => {
  it("are typeset in the stem, the options, the key and the analysis; a text without one stays as written", async () => {
    const formula: Exercise = {
      ...DEMO_EXERCISE,
      id: "formula",
      questions: [
        {
          ...DEMO_EXERCISE.questions[0]!,
          id: "f1",
          content: "$f(x)=x^2$ 的导数是？",
          options: ["$2x$", "$x$", "2*3*4"],
          correctAnswer: "$2x$",
          explanation: "由 $\\frac{d}{dx}x^n = nx^{n-1}$ 可得",
        },
      ],
    };
    open({ exercise: formula });
    act(() => {
      useExerciseStore.getState().openExercise(formula);
    });
    const question = card("f1");
    await waitFor(() => expect(question.querySelector("[data-question-stem] .katex")).not.toBeNull());
    expect(option("f1", "A").querySelector(".katex")).not.toBeNull();
    expect(option("f1", "C").textContent).toBe("C2*3*4");
    fireEvent.click(option("f1", "B"));
    // Queried without roles: jsdom cannot compute the accessible names of typeset formulas.
    fireEvent.click(screen.getByText("提交并评分"));
    fireEvent.click(question.querySelector('[aria-label="查看解析"]')!);
    await waitFor(() => expect(question.querySelector("[data-analysis] .katex")).not.toBeNull());
    expect(within(question).getByText(/正确答案/).querySelector(".katex")).not.toBeNull();
  });
});

describe("a composite question", () => {
  const composite: Exercise = {
    ...DEMO_EXERCISE,
    id: "composite",
    questions: [
      {
        ...DEMO_EXERCISE.questions[0],
        id: "r",
        type: "reading",
        knowledgePoint: "阅读理解",
        content: "Read the text.",
        options: undefined,
        subQuestions: [
          { id: "r1", type: "single", content: "Where?", options: ["park", "school"], correctAnswer: "school", explanation: "" },
          { id: "r2", type: "fill", content: "Who?", correctAnswer: "Tom", explanation: "named" },
        ],
      },
    ],
  };
  const part = (id: string) => document.querySelector<HTMLElement>(`[data-question-part="${id}"]`)!;

  it("gives each part an input and a result of its own, and the card a mark of its own", () => {
    open({ exercise: composite });
    fireEvent.click(part("r1").querySelector<HTMLButtonElement>("[data-option=B]")!);
    fireEvent.change(part("r2").querySelector("textarea")!, { target: { value: "Jim" } });
    expect(useExerciseStore.getState().answers).toEqual({ r1: "B", r2: "Jim" });
    fireEvent.click(screen.getByRole("button", { name: "提交并评分" }));

    expect(within(part("r1")).getByText("正确")).toBeTruthy();
    expect(part("r1").querySelector("[data-key-option]")!.getAttribute("data-option")).toBe("B");
    expect(within(part("r2")).getByText("错误")).toBeTruthy();
    expect(within(part("r2")).getByText("Tom")).toBeTruthy();
    const mark = card("r").querySelector<HTMLElement>("[data-composite-result]")!;
    expect(mark.textContent).toBe("部分正确小题 1/2 正确");
    expect(card("r").className).toContain("border-l-warning");
    expect(document.querySelector("[data-result-count]")!.textContent).toBe("1/ 2");
  });
});

describe("the assistant drawer", () => {
  it("comes and goes with AI 帮助", () => {
    open();
    expect(document.querySelector("[data-chat-panel]")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "AI 帮助" }));
    fireEvent.click(screen.getByRole("button", { name: "打开 AI 助手" }));
    expect(within(document.querySelector<HTMLElement>("[data-chat-panel]")!).getByText("练习助手")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "AI 帮助" }));
    expect(document.querySelector("[data-chat-panel]")).toBeNull();
    expect(screen.queryByRole("button", { name: "打开 AI 助手" })).toBeNull();
  });

  it("says so when the active model's key cannot be decoded, and the screen stays usable", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    settingsStore.setState({ models: [MODEL], activeModelId: MODEL.id });
    open();
    fireEvent.click(screen.getByRole("button", { name: "AI 帮助" }));
    expect(await screen.findByText("无法读取当前模型的 API Key，请在设置中重新填写")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "提交并评分" }));
    expect(document.querySelector("[data-result-summary]")).not.toBeNull();
  });
});

describe("the assistant drawer against a model", () => {
  let ai: AiServer;
  const defaultIdle = streamTimeouts.idleMs;
  const input = () => screen.getByPlaceholderText<HTMLInputElement>("输入消息...");
  const panel = () => within(document.querySelector<HTMLElement>("[data-chat-panel]")!);
  const systemPrompt = (index: number) =>
    ((ai.requests.filter((r) => r.method === "POST")[index]!.body as { messages: { role: string; content: string }[] }).messages[0]!);

  beforeAll(async () => {
    ai = await startAiServer();
    registerTutorTools();
  });
  afterAll(() => ai.close());
  beforeEach(() => {
    ai.reset();
    settingsStore.setState({ models: [{ ...MODEL, baseUrl: ai.baseUrl, apiKeyEncoded: btoa("sk-exercise") }], activeModelId: MODEL.id });
  });
  afterEach(() => {
    streamTimeouts.idleMs = defaultIdle;
  });

  async function ask(question: string) {
    fireEvent.change(input(), { target: { value: question } });
    fireEvent.keyDown(input(), { key: "Enter" });
  }

  async function openDrawer() {
    open();
    fireEvent.click(screen.getByRole("button", { name: "AI 帮助" }));
    fireEvent.click(screen.getByRole("button", { name: "打开 AI 助手" }));
    await waitFor(() => expect(input().disabled).toBe(false));
  }

  it("tells the model the open set after its prompt: questions, options, answers, and once graded the outcome", async () => {
    ai.chat({ events: [textChunk("因为 whose 表示所属。"), finishChunk("stop")] }, { events: [textChunk("好"), finishChunk("stop")] });
    await openDrawer();
    fireEvent.click(option("2", "B"));
    await ask("第二题为什么选B？");
    expect(await panel().findByText("因为 whose 表示所属。")).toBeTruthy();
    const before = systemPrompt(0);
    expect(before.role).toBe("system");
    expect(before.content.startsWith(assistantPrompt(DEMO_EXERCISE.topic))).toBe(true);
    expect(before.content).toContain("第2题（单选）：The girl ___ father is a doctor studies very hard.");
    expect(before.content).toContain("选项：A. which  B. who  C. whose  D. that");
    expect(before.content).toContain("学生的答案：B");
    expect(before.content).not.toContain("正确答案");

    fireEvent.click(screen.getByRole("button", { name: "提交并评分" }));
    await waitFor(() => expect(input().disabled).toBe(false));
    await ask("我错在哪？");
    expect(await panel().findByText("好")).toBeTruthy();
    expect(systemPrompt(1).content).toContain("批改结果：错误");
    expect(systemPrompt(1).content).toContain("正确答案：whose");
  });

  it("gives up on a model that goes silent, keeps what arrived and frees the input", async () => {
    streamTimeouts.idleMs = 300;
    vi.spyOn(console, "error").mockImplementation(() => {});
    ai.chat({ events: [textChunk("先说")], stall: true, stallMs: 10_000 });
    await openDrawer();
    await ask("问题");
    expect(await panel().findByText(idleText(300))).toBeTruthy();
    expect(panel().getByText("先说")).toBeTruthy();
    expect(input().disabled).toBe(false);
  });

  it("stops a turn from its stop control while the model has not answered", async () => {
    ai.chat({ hang: true, stallMs: 10_000 });
    await openDrawer();
    await ask("问题");
    await waitFor(() => expect(ai.requests.some((r) => r.method === "POST")).toBe(true));
    fireEvent.click(panel().getByRole("button", { name: "停止生成" }));
    expect(panel().getByText("已停止生成")).toBeTruthy();
    expect(input().disabled).toBe(false);
    await waitFor(() => expect(ai.requests.find((r) => r.method === "POST")?.aborted).toBe(true));
  });

  it("survives tool arguments nested far too deep: the call fails on its row and the screen stays", async () => {
    const deep = `{"topic":${"[".repeat(60_000)}${"]".repeat(60_000)}}`;
    ai.chat(
      { events: [toolCallChunk({ id: "deep", name: "generate_exercise", arguments: deep }), finishChunk("tool_calls")] },
      { events: [textChunk("参数有误，换个方式"), finishChunk("stop")] },
    );
    await openDrawer();
    await ask("出题");
    expect(await panel().findByText("参数有误，换个方式")).toBeTruthy();
    expect(document.querySelector('[data-tool-call="generate_exercise"]')?.textContent).toBe("generate_exercise ✗ 失败");
    expect(screen.queryByText("出了点问题")).toBeNull();
  });
});

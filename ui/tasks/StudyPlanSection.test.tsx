// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startAiServer, type AiServer, type Reply } from "../../tests/fixtures/ai-server/server.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { ToastProvider } from "../kit";
import { settingsStore } from "../settings";
import { taskRepository } from "./taskRepository";
import { taskStore } from "./taskStore";
import { TasksPage } from "./TasksPage";
import { choosePlanningModel } from "./testing/planningModel";
import { openPageDatabase } from "../data/testing/databases";
import { emptyTasks } from "./testing/taskDatabase";

let server: BridgeServer;
let db: Database;
let ai: AiServer;

const TITLE = "函数单调性复习";

function open() {
  return render(
    <ToastProvider>
      <MemoryRouter initialEntries={["/tasks"]}>
        <TasksPage />
      </MemoryRouter>
    </ToastProvider>,
  );
}

async function openTask() {
  open();
  fireEvent.click((await screen.findByText(TITLE, { selector: "[data-task-row] span" })).closest("button")!);
  return within(document.querySelector<HTMLElement>("[data-study-plan]")!);
}

const answer = (content: string): Reply => ({ json: { choices: [{ message: { role: "assistant", content } }] } });
const shownStatus = () => document.querySelector("[data-planning-status]")!;
const shownPhases = () => [...document.querySelectorAll("[data-plan-phase]")].map((phase) => phase.textContent);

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
  await taskStore.getState().addTask({ title: TITLE, description: "", category: "数学", priority: "medium", status: "pending", dueDate: "", progress: 0 });
  choosePlanningModel(ai.baseUrl);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the study plan in the task detail", () => {
  it("ticks a phase done and back, stored in the database and shown as progress after a fresh start", async () => {
    const task = taskStore.getState().tasks.find((t) => t.title === TITLE)!;
    const phase = (title: string, sortOrder: number) => ({ taskId: task.id, subtaskId: null, level: 1, phaseType: "custom" as const, title, description: "", sortOrder, status: "pending" as const, estimatedDuration: 20 });
    await taskRepository.replacePlans(task.id, [phase("梳理概念", 0), phase("专项练习", 1)]);
    const section = await openTask();
    const box = await section.findByRole("checkbox", { name: "梳理概念：未完成" });
    expect(section.getByText("已完成 0/2 个阶段")).toBeTruthy();
    fireEvent.click(box);
    await waitFor(() => expect(section.getByText("已完成 1/2 个阶段")).toBeTruthy());
    const stored = async () => (await db.select<{ title: string; status: string }>("SELECT title, status FROM task_plans ORDER BY sort_order")).map((r) => `${r.title}=${r.status}`);
    expect(await stored()).toEqual(["梳理概念=done", "专项练习=pending"]);

    cleanup();
    taskStore.setState({ tasks: [], loaded: false });
    await taskStore.getState().loadFromDB();
    const again = await openTask();
    fireEvent.click(await again.findByRole("checkbox", { name: "梳理概念：已完成" }));
    await waitFor(() => expect(again.getByText("已完成 0/2 个阶段")).toBeTruthy());
    expect(await stored()).toEqual(["梳理概念=pending", "专项练习=pending"]);
    fireEvent.click(again.getByRole("button", { name: "删除阶段 专项练习" }));
    await waitFor(() => expect(again.getByText("已完成 0/1 个阶段")).toBeTruthy());
    expect(await stored()).toEqual(["梳理概念=pending"]);
  });

  it("generates a plan, shows the request running and then the stored phases, also on a fresh start", async () => {
    const section = await openTask();
    expect(await section.findByText("还没有学习计划，可以让 AI 根据任务生成。")).toBeTruthy();
    // The answer comes in two pieces a while apart, so that the running request can be seen.
    const plan = { phases: [{ name: "梳理概念", description: "定义与判定", tasks: [{ estimatedMinutes: 25 }] }, { name: "专项练习" }] };
    const body = JSON.stringify({ choices: [{ message: { role: "assistant", content: JSON.stringify(plan) } }] });
    ai.chat({ raw: body, split: [10], gapMs: 1500, headers: { "Content-Type": "application/json" } });
    fireEvent.click(section.getByRole("button", { name: "生成学习计划" }));
    await waitFor(() => expect(shownStatus().textContent).toBe("正在生成学习计划..."));
    expect((section.getByRole("button", { name: "生成学习计划" }) as HTMLButtonElement).disabled).toBe(true);

    await waitFor(() => expect(shownStatus().textContent).toBe("学习计划已生成"), { timeout: 10_000 });
    await waitFor(() => expect(shownPhases()).toEqual(["1. 梳理概念约 25 分钟定义与判定", "2. 专项练习约 30 分钟"]));
    expect(section.getByRole("button", { name: "重新生成计划" })).toBeTruthy();

    // A fresh start reads the task and its plan from the file again.
    cleanup();
    taskStore.setState({ tasks: [], loaded: false });
    await openTask();
    await waitFor(() => expect(shownPhases()).toEqual(["1. 梳理概念约 25 分钟定义与判定", "2. 专项练习约 30 分钟"]));
  });

  it.each<[string, () => void, string]>([
    ["a refused key", () => ai.chat({ status: 401, body: "" }), "生成失败：API Key 无效或已过期，请在设置中检查"],
    [
      "an unknown model, with the service's reason",
      () => ai.chat({ status: 404, body: { error: { message: "模型不存在" } } }),
      "生成失败：模型不存在或接口地址有误（HTTP 404）：模型不存在",
    ],
    ["an answer without phases", () => ai.chat(answer('{"goal": "x"}')), "生成失败：模型返回的学习计划没有任何阶段，请重试"],
    ["no model", () => settingsStore.setState({ models: [], activeModelId: null }), "生成失败：未配置可用模型或 API Key，请先在设置中添加模型并填写 API Key"],
  ])("shows the error and its reason for %s, and the control can be used again", async (_name, setUp, shown) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    setUp();
    const section = await openTask();
    fireEvent.click(await section.findByRole("button", { name: "生成学习计划" }));
    await waitFor(() => expect(shownStatus().textContent).toBe(shown), { timeout: 10_000 });
    expect(shownPhases()).toEqual([]);
    expect((section.getByRole("button", { name: "生成学习计划" }) as HTMLButtonElement).disabled).toBe(false);
  });
});

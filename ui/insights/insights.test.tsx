// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Database } from "../data";
import { insertRow, openPageDatabase, type PageDatabase } from "../data/testing/databases";
import { weakPointStore } from "../exercise";
import { emptyExercises } from "../exercise/testing/exerciseDatabase";
import { ToastProvider } from "../kit";
import { taskStore } from "../tasks";
import { emptyTasks } from "../tasks/testing/taskDatabase";
import { wrongCountTone } from "./insightData";
import { InsightsPage } from "./InsightsPage";
import { InsightsSummary } from "./InsightsSummary";
import { ProgressRing, ringArc } from "./ProgressRing";

let page: PageDatabase;
let db: Database;

beforeAll(async () => {
  // The charts' responsive containers watch their box; jsdom has no layout to watch.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
  page = await openPageDatabase();
  db = page.db;
});
afterAll(() => page.stop());
beforeEach(async () => {
  await emptyTasks(db);
  await emptyExercises(db, { loaded: false });
});
afterEach(cleanup);

const iso = (daysAgo: number, minutes = 0) => new Date(Date.now() - daysAgo * 86_400_000 - minutes * 60_000).toISOString();

async function addTask(id: string, status: string) {
  await insertRow(db, "tasks", { id, title: `任务 ${id}`, status, category: "数学", created_at: iso(3), updated_at: iso(1) });
}

async function addRecord(id: string, subject: string, correct: number, total: number, points: string[], minutes: number) {
  const questions = points.map((knowledgePoint, index) => ({ id: String(index), type: "single", subject, knowledgePoint, content: "题", correctAnswer: "A" }));
  await insertRow(db, "exercise_records", {
    id,
    title: `${subject} 练习`,
    subject,
    question_type: "single",
    questions: JSON.stringify(questions),
    score: Math.round((correct / total) * 100),
    correct_count: correct,
    total_count: total,
    created_at: iso(1, minutes),
    completed_at: iso(1),
  });
}

async function addWeakPoint(key: string, status: string, wrongCount: number, correctStreak = 0) {
  await insertRow(db, "weak_points", { id: `w-${key}`, knowledge_node_id: key, status, wrong_count: wrongCount, correct_streak: correctStreak, last_practiced: iso(2), created_at: iso(10) });
}

// A student with four tasks (one done), two timed sets and three weak points.
async function seedStudent() {
  for (const [id, status] of [["t1", "done"], ["t2", "doing"], ["t3", "pending"], ["t4", "pending"]]) await addTask(id, status);
  await addRecord("r1", "数学", 2, 5, ["导数", "极值"], 45);
  await addRecord("r2", "化学", 4, 4, ["有机化学"], 15);
  await addWeakPoint("导数", "weak", 12);
  await addWeakPoint("极值", "weak", 7, 1);
  await addWeakPoint("有机化学", "observed", 2);
  await taskStore.getState().loadFromDB();
  await weakPointStore.getState().loadFromDB();
}

function Where() {
  return <p data-testid="where">{useLocation().pathname}</p>;
}

function renderPage() {
  render(
    <MemoryRouter initialEntries={["/insights"]}>
      <ToastProvider>
        <InsightsPage />
        <Where />
      </ToastProvider>
    </MemoryRouter>,
  );
}

describe("progress ring", () => {
  it.each([
    [150, 0],
    [100, 0],
    [-5, 1],
    [0, 1],
    [25, 0.75],
  ])("value %d leaves %d of the circle undrawn", (value, undrawn) => {
    const { circumference, offset, radius } = ringArc(value, 48);
    expect(radius).toBe(22.25);
    expect(offset).toBeCloseTo(undrawn * circumference);
  });

  it("draws the arc over the full circle, turned to start at the top", () => {
    const { container } = render(<ProgressRing value={150} size={42} color="#123456" />);
    const arc = container.querySelector("[data-ring-arc]")!;
    expect(arc.getAttribute("stroke")).toBe("#123456");
    expect(Number(arc.getAttribute("stroke-dashoffset"))).toBe(0);
    expect(arc.getAttribute("r")).toBe("19.25");
    expect(container.querySelector("svg")!.style.transform).toBe("rotate(-90deg)");
  });
});

describe("report badges", () => {
  it.each<[number, string]>([
    [14, "red"],
    [10, "red"],
    [9, "amber"],
    [5, "amber"],
    [4, "green"],
    [0, "green"],
  ])("%i wrong answers give a %s badge", (count, tone) => {
    expect(wrongCountTone(count)).toBe(tone);
  });
});

describe("insights page", () => {
  it("shows the student's own figures: tasks, mastery, time and weak points", async () => {
    await seedStudent();
    renderPage();
    await waitFor(() => expect(document.querySelector('[data-chart="hours"]')).not.toBeNull());
    expect(document.querySelector("[data-completion-rate]")!.textContent).toBe("25%");
    expect(screen.getByText("共 4 个学习任务")).toBeTruthy();
    expect(document.querySelectorAll("[data-weak-point]")).toHaveLength(3);
    expect(screen.getByText("（共 3 项）")).toBeTruthy();
    expect([...document.querySelectorAll("[data-subject-chip]")].map((chip) => chip.textContent)).toEqual(["数学2", "化学1"]);
    const badge = (text: string) => {
      const card = document.querySelector<HTMLElement>(`[data-weak-point="${text}"]`)!;
      const element = card.querySelector<HTMLElement>("[data-badge-tone]")!;
      return [element.textContent, element.dataset.badgeTone];
    };
    expect(badge("导数")).toEqual(["严重薄弱", "red"]);
    expect(badge("极值")).toEqual(["高度薄弱", "amber"]);
    expect(badge("有机化学")).toEqual(["轻微薄弱", "green"]);
    expect(screen.getByText("优先突破导数")).toBeTruthy();
    expect(screen.getByText(/当前任务完成率 25%，仍有 2 个任务未开始/)).toBeTruthy();
    expect(screen.queryByText("函数与导数")).toBeNull();
    expect(screen.queryByText(/2026-07-11/)).toBeNull();
  });

  it("says what will appear when the student has no data yet", async () => {
    await taskStore.getState().loadFromDB();
    renderPage();
    await waitFor(() => expect(document.querySelector("[data-insights-empty]")).not.toBeNull());
    expect(screen.getByText("（共 0 项）")).toBeTruthy();
    expect(document.querySelector("[data-completion-rate]")).toBeNull();
    expect(document.querySelectorAll("[data-weak-point], [data-suggestion], [data-subject-chip]")).toHaveLength(0);
  });

  it("leads a suggestion's action to its screen, and the tabs choose the period of the mastery", async () => {
    await seedStudent();
    renderPage();
    await waitFor(() => expect(screen.getByText("本周练习的正确率（满分 100）")).toBeTruthy());
    const tab = (name: string) => screen.getByRole("tab", { name });
    await act(async () => fireEvent.click(tab("本学期")));
    expect(tab("本学期").getAttribute("aria-selected")).toBe("true");
    expect(screen.getByText("本学期练习的正确率（满分 100）")).toBeTruthy();
    const first = document.querySelector<HTMLElement>('[data-suggestion="weakest-point"]')!;
    fireEvent.click(within(first).getByRole("button", { name: "稍后提醒" }));
    expect(screen.getAllByRole("status").map((s) => s.textContent)).toContain("功能开发中");
    fireEvent.click(within(first).getByRole("button", { name: "开始专项练习" }));
    expect(screen.getByTestId("where").textContent).toBe("/exercise");
  });

  it("draws the most pressing weak points a dozen at a time, however many years of them there are", async () => {
    for (let i = 0; i < 30; i++) await addWeakPoint(`点${String(i).padStart(2, "0")}`, i < 3 ? "weak" : "observed", i < 3 ? 20 - i : 1 + (i % 4));
    await taskStore.getState().loadFromDB();
    await weakPointStore.getState().loadFromDB();
    renderPage();
    await waitFor(() => expect(screen.getByText("（共 30 项）")).toBeTruthy());
    const cards = () => [...document.querySelectorAll<HTMLElement>("[data-weak-point]")].map((card) => card.dataset.weakPoint);
    expect(cards()).toHaveLength(12);
    expect(cards().slice(0, 3)).toEqual(["点00", "点01", "点02"]);
    const more = () => document.querySelector<HTMLElement>("[data-weak-points-more]");
    expect(more()!.textContent).toBe("显示更多（还有 18 项）");
    fireEvent.click(more()!);
    expect(cards()).toHaveLength(24);
    expect(more()!.textContent).toBe("显示更多（还有 6 项）");
    fireEvent.click(more()!);
    expect(cards()).toHaveLength(30);
    expect(new Set(cards()).size).toBe(30);
    expect(more()).toBeNull();
  });

  it("goes back to /home", () => {
    renderPage();
    fireEvent.click(screen.getByRole("button", { name: "返回" }));
    expect(screen.getByTestId("where").textContent).toBe("/home");
  });
});

describe("summary card", () => {
  it("shows the page's completion rate and the first pressing weak points and suggestions", async () => {
    await seedStudent();
    render(
      <MemoryRouter>
        <InsightsSummary />
      </MemoryRouter>,
    );
    await waitFor(() => expect(document.querySelector("[data-completion-rate]")!.textContent).toBe("25%"));
    // The subjects of the weak points come from the exercise records, read on their own.
    await waitFor(() => expect(screen.getByText("加强数学知识体系")).toBeTruthy());
    for (const text of ["导数", "极值", "优先突破导数"]) expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByText("有机化学")).toBeNull();
    expect(screen.queryByText("复习错题查漏补缺")).toBeNull();
  });
});

// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { openPageDatabase, settle, watchStatements, writeBeside } from "../data/testing/databases";
import { ToastProvider } from "../kit";
import { taskStore } from "../tasks";
import { emptyTasks } from "../tasks/testing/taskDatabase";
import { HomePage } from "./HomePage";
import { localDateText } from "./timeline";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyTasks(db));
afterEach(cleanup);

const daysFromToday = (days: number) => {
  const now = new Date();
  return localDateText(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days));
};

/** Stores `count` tasks: title, category, status and due date of each from `make`. */
async function store(count: number, make: (i: number) => [string, string, string, string]) {
  const rows = Array.from({ length: count }, (_, i) => {
    const [title, category, status, due] = make(i);
    return `('t${i}', '${title}', '${category}', '${status}', '${due}', ${i}, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')`;
  });
  await db.execute(`INSERT INTO tasks (id, title, category, status, due_date, sort_order, created_at, updated_at) VALUES ${rows.join(", ")}`);
}

function open() {
  return render(
    <ToastProvider>
      <MemoryRouter initialEntries={["/home"]}>
        <HomePage />
      </MemoryRouter>
    </ToastProvider>,
  );
}

// 280 finished tasks over the last months, 20 open ones; t290 is the most overdue.
const manyFinished = (i: number): [string, string, string, string] => {
  if (i < 280) return [`旧任务${i}`, i % 2 ? "数学" : "物理", i % 3 ? "done" : "archived", daysFromToday(-(i % 200))];
  if (i === 290) return ["最早逾期的任务", "英语", "pending", daysFromToday(-30)];
  return [`进行中的任务${i}`, "数学", "doing", daysFromToday(10 + i - 280)];
};

const topCard = () => document.querySelector<HTMLElement>("[data-card-depth='0']")!.textContent;
const count = () => document.querySelector("[data-board-count]")!.textContent;
function choose(menu: string, choice: string) {
  fireEvent.click(screen.getByRole("button", { name: new RegExp(`^${menu}`) }));
  fireEvent.click(within(screen.getByRole("menu", { name: menu })).getByRole("menuitemradio", { name: choice }));
}

describe("the home board of a student with many finished tasks", () => {
  it("filters by status, orders by due date or priority and shows a bounded grid", async () => {
    await store(300, manyFinished);
    await db.execute("UPDATE tasks SET priority = 'high' WHERE id = 't299'");
    open();
    await screen.findByText("任务看板", undefined, { timeout: 20000 });

    choose("筛选", "进行中");
    expect(count()).toBe("19 个任务");
    expect(screen.getByRole("button", { name: "筛选：进行中" })).toBeTruthy();
    expect(topCard()).toContain("进行中的任务280");
    choose("排序", "按优先级");
    expect(topCard()).toContain("进行中的任务299");
    choose("筛选", "全部状态");
    expect(count()).toBe("20 个任务");
    choose("排序", "按截止日期");
    expect(topCard()).toContain("最早逾期的任务");

    fireEvent.click(screen.getByRole("button", { name: "网格" }));
    const tiles = [...document.querySelectorAll<HTMLElement>("[data-grid-tile]")];
    expect(tiles).toHaveLength(12);
    expect(tiles[0].textContent).toContain("最早逾期的任务");
    expect(document.querySelector("[data-grid-beneath]")?.textContent).toBe("另有 8 个任务");
    expect(document.querySelector("[data-card-depth]")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "网格" }));
    expect(document.querySelectorAll("[data-card-depth]")).toHaveLength(5);
  });

  it("holds the open tasks only, draws the most pressing on top of a bounded stack and counts the rest", async () => {
    await store(300, manyFinished);
    open();
    const board = within(await screen.findByText("任务看板", undefined, { timeout: 20000 }).then((heading) => heading.closest<HTMLElement>("[data-task-board]")!));

    expect(board.getByText("20 个任务")).toBeTruthy();
    const entries = [...document.querySelectorAll<HTMLElement>("[data-category-entry]")].map((entry) => entry.textContent);
    expect(entries).toEqual(["全部20", "数学19", "英语1"]);

    const cards = [...document.querySelectorAll<HTMLElement>("[data-card-depth]")];
    expect(cards).toHaveLength(5);
    const top = cards.find((card) => card.dataset.cardDepth === "0")!;
    expect(top.textContent).toContain("最早逾期的任务");
    expect(top.textContent).toContain("已逾期");
    expect(document.querySelector("[data-stack-beneath]")?.textContent).toBe("另有 15 个任务");

    // Two tasks due today and two yesterday (t0, t200; t1, t201); the other tiles have no yesterday to compare with.
    const trends = [...document.querySelectorAll<HTMLElement>("[data-stat-trend]")].map((trend) => [trend.closest<HTMLElement>("[data-stat]")!.dataset.stat, trend.textContent]);
    expect(trends).toEqual([["今日待办", "较昨日 持平"]]);

    const bars = document.querySelectorAll("[data-timeline-bar]");
    expect(bars).toHaveLength(30);
    expect(document.querySelector("[data-timeline-shown]")?.textContent).toBe("离今天最近的 30 个，共 300 个");
  });
});

describe("tasks that cannot be read", () => {
  it("the board says so and shows no example task", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("ALTER TABLE tasks RENAME TO tasks_away");
    try {
      open();
      expect(await screen.findByText("任务数据无法读取")).toBeTruthy();
    } finally {
      await db.execute("ALTER TABLE tasks_away RENAME TO tasks");
    }
    expect(within(document.querySelector<HTMLElement>("[data-board-stack]")!).getByRole("alert").textContent).toContain("no such table: tasks");
    expect(screen.queryByText("数学作业 - 三角函数复习")).toBeNull();
  });
});

describe("a visit to home", () => {
  it("reads the tasks again only when memory may not hold them: another program wrote the file, or the last read failed", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await store(3, (i) => [`任务${i}`, "数学", "pending", daysFromToday(i + 1)]);
    open();
    expect(await screen.findByText("3 个任务", undefined, { timeout: 20000 })).toBeTruthy();
    cleanup();

    const reads: string[] = [];
    const stop = watchStatements(db.path, ({ kind, sql }) => {
      if (kind === "select" && /^SELECT \* FROM tasks\b/.test(sql)) reads.push(sql);
    });
    try {
      open();
      expect(screen.getByText("3 个任务")).toBeTruthy();
      await settle();
      await settle();
      expect(reads).toEqual([]);
      cleanup();

      const row = (id: string) =>
        `INSERT INTO tasks (id, title, category, status, sort_order, created_at, updated_at) VALUES ('${id}', '别处写入的任务${id}', '数学', 'pending', 9, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')`;
      expect(writeBeside(db, row("x1")).written).toBe(true);
      open();
      expect(await screen.findByText("4 个任务")).toBeTruthy();
      expect(reads).toHaveLength(1);
      cleanup();

      await db.execute(row("x2"));
      taskStore.setState({ loadError: "no such table: tasks" });
      open();
      expect(await screen.findByText("5 个任务")).toBeTruthy();
      expect(reads).toHaveLength(2);
      expect(taskStore.getState().loadError).toBeNull();
    } finally {
      stop();
    }
  });
});

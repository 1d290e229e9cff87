// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { openPageDatabase } from "../data/testing/databases";
import { ToastProvider } from "../kit";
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

describe("the home board of a student with many finished tasks", () => {
  it("holds the open tasks only, draws the most pressing on top of a bounded stack and counts the rest", async () => {
    // 280 finished tasks over the last months, 20 open ones; t290 is the most overdue.
    await store(300, (i) => {
      if (i < 280) return [`旧任务${i}`, i % 2 ? "数学" : "物理", i % 3 ? "done" : "archived", daysFromToday(-(i % 200))];
      if (i === 290) return ["最早逾期的任务", "英语", "pending", daysFromToday(-30)];
      return [`进行中的任务${i}`, "数学", "doing", daysFromToday(10 + i - 280)];
    });
    open();
    const board = within(await screen.findByText("任务看板").then((heading) => heading.closest<HTMLElement>("[data-task-board]")!));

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

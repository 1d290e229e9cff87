// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { ToastProvider } from "../kit";
import { COMPLETION_RATE, SUMMARY_SUGGESTIONS, SUMMARY_WEAK_POINTS, WEAK_POINTS, subjectCounts, wrongCountTone } from "./insightData";
import { InsightsPage } from "./InsightsPage";
import { InsightsSummary } from "./InsightsSummary";
import { ProgressRing, ringArc } from "./ProgressRing";

beforeAll(() => {
  // The charts' responsive containers watch their box; jsdom has no layout to watch.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});
afterEach(cleanup);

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

describe("report data", () => {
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

  it("counts weak points per subject and picks the summary's entries", () => {
    expect(subjectCounts().map((s) => [s.label, s.count])).toEqual([["数学", 3], ["英语", 3], ["物理", 2], ["化学", 2], ["生物", 2]]);
    expect(SUMMARY_WEAK_POINTS.map((p) => p.text)).toEqual(["函数与导数", "有机化学", "语法填空"]);
    expect(SUMMARY_SUGGESTIONS.map((s) => s.id)).toEqual([1, 2]);
    expect(COMPLETION_RATE).toBe(57);
  });
});

describe("insights page", () => {
  it("labels each weak point's badge by significance and colours it by wrong answers", () => {
    renderPage();
    const badge = (text: string) => {
      const card = document.querySelector<HTMLElement>(`[data-weak-point="${text}"]`)!;
      const element = card.querySelector<HTMLElement>("[data-badge-tone]")!;
      return [element.textContent, element.dataset.badgeTone];
    };
    expect(badge("有机化学")).toEqual(["严重薄弱", "red"]);
    expect(badge("语法填空")).toEqual(["严重薄弱", "red"]);
    expect(badge("电学实验")).toEqual(["高度薄弱", "amber"]);
    expect(badge("概率统计")).toEqual(["中等薄弱", "green"]);
    expect(document.querySelectorAll("[data-weak-point]")).toHaveLength(WEAK_POINTS.length);
    expect(screen.getByText("（共 12 项）")).toBeTruthy();
  });

  it("shows the plan toast and the not-yet toast, and moves only the tab highlight", async () => {
    renderPage();
    const figures = () => [document.querySelector("[data-completion-rate]")!.textContent, ...[...document.querySelectorAll("[data-subject-chip]")].map((c) => c.textContent)];
    const before = figures();
    expect(before[0]).toBe("57%");

    fireEvent.click(screen.getByRole("button", { name: "开始语法训练" }));
    expect(screen.getByRole("status").textContent).toContain("已加入计划：加强英语语法体系");
    const grammar = document.querySelector<HTMLElement>('[data-suggestion="2"]')!;
    fireEvent.click(within(grammar).getByRole("button", { name: "稍后提醒" }));
    expect(screen.getAllByRole("status").map((s) => s.textContent)).toContain("功能开发中");

    const tab = (name: string) => screen.getByRole("tab", { name });
    expect(tab("本周").getAttribute("aria-selected")).toBe("true");
    await act(async () => fireEvent.click(tab("本学期")));
    expect(tab("本学期").getAttribute("aria-selected")).toBe("true");
    expect(tab("本周").getAttribute("aria-selected")).toBe("false");
    expect(figures()).toEqual(before);
  });

  it("goes back to /home", () => {
    renderPage();
    fireEvent.click(screen.getByRole("button", { name: "返回" }));
    expect(screen.getByTestId("where").textContent).toBe("/home");
  });
});

describe("summary card", () => {
  it("shows the same completion rate and the first pressing weak points and suggestions", () => {
    render(<InsightsSummary />);
    expect(document.querySelector("[data-completion-rate]")!.textContent).toBe("57%");
    for (const text of ["函数与导数", "有机化学", "语法填空", "优先突破函数与导数", "加强英语语法体系"]) expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByText("力学综合")).toBeNull();
    expect(screen.queryByText("保持每日学习节奏")).toBeNull();
    expect(screen.getAllByText("严重薄弱")).toHaveLength(3);
  });
});

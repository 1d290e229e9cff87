// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cardFace, cardGeometry, MAX_STACK_CARDS, stackCapacity } from "./cardStackGeometry";
import { buildDemoTasks } from "./demoTasks";
import { TaskCardStack } from "./TaskCardStack";
import type { Task } from "./types";

afterEach(cleanup);

describe("card geometry", () => {
  it.each<[string, number, boolean, ReturnType<typeof cardGeometry>]>([
    ["the top card, turned 12 degrees", 0, false, { transform: "scale(0.9781, 1)", opacity: 1, brightness: 1, boxShadow: expect.stringMatching(/^0 4px 14px rgba\(0, 0, 0, 0\.25\), inset /) }],
    ["a card at depth 19, held by the clamps", 19, false, { transform: "scale(0.4162, 0.82)", opacity: 0.55, brightness: 0.43, boxShadow: expect.stringMatching(/^0 23px 71px rgba\(0, 0, 0, 0\.63\), inset /) }],
    ["a card at depth 4, inside the clamps", 4, false, { transform: "scale(0.8604, 0.928)", opacity: 0.82, brightness: 0.88, boxShadow: expect.stringMatching(/^0 8px 26px rgba\(0, 0, 0, 0\.33\), /) }],
    ["the selected card at any depth, lifted 120 px towards the viewer", 19, true, { transform: "translate(-20px, -32px) scale(1.1898)", opacity: 1, brightness: 1, boxShadow: expect.any(String) }],
  ])("%s", (_, depth, selected, expected) => {
    expect(cardGeometry(depth, selected)).toEqual(expected);
  });

  it("fades the face from the card's colour, stronger while selected", () => {
    expect(cardFace("#d64545", false)).toBe("linear-gradient(160deg, #d64545cc 0%, #d6454588 40%, #d6454544 75%, #d6454522 100%)");
    expect(cardFace("#d64545", true)).toBe("linear-gradient(160deg, #d64545ee 0%, #d64545bb 40%, #d6454577 75%, #d6454555 100%)");
  });

  it.each<[number, number]>([
    [0, 5],
    [Number.NaN, 5],
    [50, 1],
    [116, 1],
    [179, 1],
    [180, 2],
    [388, 5],
    [788, 11],
    [100_000, MAX_STACK_CARDS],
  ])("a stack %s px wide shows %s cards", (width, cards) => {
    expect(stackCapacity(width)).toBe(cards);
  });
});

describe("the card stack", () => {
  const demo = buildDemoTasks(new Date());
  const cards = () => [...document.querySelectorAll<HTMLElement>("[data-card-depth]")];
  const many = (count: number): Task[] => Array.from({ length: count }, (_, i) => ({ ...demo[1], id: `t${i}`, title: `任务${i}` }));

  it("shows 暂无任务 for no tasks", () => {
    render(<TaskCardStack tasks={[]} onJump={() => {}} />);
    expect(screen.getByText("暂无任务")).toBeTruthy();
  });

  it("draws the top of a large stack, the last task on top, and counts the tasks beneath", () => {
    render(<TaskCardStack tasks={many(2000)} onJump={() => {}} />);
    const all = cards();
    // An unmeasured stack (no layout here) shows five cards.
    expect(all.map((c) => c.textContent?.match(/任务\d+/)?.[0])).toEqual(["任务1995", "任务1996", "任务1997", "任务1998", "任务1999"]);
    expect(all.map((c) => Number(c.dataset.cardDepth))).toEqual([4, 3, 2, 1, 0]);
    expect(document.querySelector("[data-stack-beneath]")?.textContent).toBe("另有 1995 个任务");
    expect([all[0].style.marginLeft, all[1].style.marginLeft]).toEqual(["0px", "-52px"]);
    expect([all[0].style.zIndex, all[4].style.zIndex]).toEqual(["1", "5"]);
    expect(all[0].style.transform).toBe("scale(0.8604, 0.928)");
  });

  it("draws every card without a filter, a backdrop filter or a 3-D layer, dimmed by a veil", () => {
    render(<TaskCardStack tasks={many(5)} onJump={() => {}} />);
    expect(document.querySelector("[data-stack-beneath]")).toBeNull();
    for (const element of document.querySelectorAll<HTMLElement>("[data-card-stack], [data-card-stack] *")) {
      expect([element.style.filter, element.style.backdropFilter, element.style.transformStyle, element.style.perspective]).toEqual(["", "", "", ""]);
      expect(element.style.transform).not.toMatch(/3d|rotate[XYZ]|perspective/);
    }
    expect(cards().map((c) => c.querySelector<HTMLElement>("[data-card-veil]")!.style.opacity)).toEqual(["0.12", "0.09", "0.06", "0.03", "0"]);
  });

  it("selects a card on a press, moves or clears the selection, and jumps without changing it", () => {
    const onJump = vi.fn();
    const [doing, pending, , , done] = demo;
    render(<TaskCardStack tasks={[doing, pending, done]} onJump={onJump} />);
    const [first, second, third] = cards();
    expect(first.textContent).toContain(doing.dueDate.slice(5));

    fireEvent.click(first);
    expect(first.getAttribute("aria-pressed")).toBe("true");
    expect(first.style.zIndex).toBe("1000");
    expect(first.textContent).toContain("完成度");
    expect(first.querySelector<HTMLElement>("[data-card-veil]")!.style.opacity).toBe("0");
    fireEvent.click(screen.getByText("进入任务"));
    expect(onJump).toHaveBeenCalledWith(doing);
    expect(first.getAttribute("aria-pressed")).toBe("true");

    fireEvent.click(third);
    expect([first.getAttribute("aria-pressed"), third.getAttribute("aria-pressed")]).toEqual(["false", "true"]);
    expect(third.textContent).toContain("查看");
    expect(third.textContent).toContain(`${done.progress}%`);
    fireEvent.click(third);
    expect(cards().every((c) => c.getAttribute("aria-pressed") === "false")).toBe(true);
    expect(second.querySelector("[data-card-sheet]")).not.toBeNull();
    expect(third.querySelector("[data-card-sheet]")).toBeNull();
  });
});

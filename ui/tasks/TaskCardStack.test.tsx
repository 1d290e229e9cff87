// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cardFace, cardGeometry } from "./cardStackGeometry";
import { buildDemoTasks } from "./demoTasks";
import { TaskCardStack } from "./TaskCardStack";
import type { Task } from "./types";

afterEach(cleanup);

describe("card geometry", () => {
  it.each<[string, number, boolean, ReturnType<typeof cardGeometry>]>([
    ["the top card", 0, false, { transform: "rotateY(12deg) scale(1)", opacity: 1, brightness: 1, boxShadow: expect.stringMatching(/^0 4px 14px rgba\(0, 0, 0, 0\.25\), inset /) }],
    ["a card at depth 19, held by the clamps", 19, false, { transform: "rotateY(59.5deg) scale(0.82)", opacity: 0.55, brightness: 0.43, boxShadow: expect.stringMatching(/^0 23px 71px rgba\(0, 0, 0, 0\.63\), inset /) }],
    ["a card at depth 4, inside the clamps", 4, false, { transform: "rotateY(22deg) scale(0.928)", opacity: 0.82, brightness: 0.88, boxShadow: expect.stringMatching(/^0 8px 26px rgba\(0, 0, 0, 0\.33\), /) }],
    ["the selected card at any depth", 19, true, { transform: "translate3d(-20px, -32px, 120px) rotateY(0deg) scale(1.06)", opacity: 1, brightness: 1, boxShadow: expect.any(String) }],
  ])("%s", (_, depth, selected, expected) => {
    expect(cardGeometry(depth, selected)).toEqual(expected);
  });

  it("fades the face from the card's colour, stronger while selected", () => {
    expect(cardFace("#d64545", false)).toBe("linear-gradient(160deg, #d64545cc 0%, #d6454588 40%, #d6454544 75%, #d6454522 100%)");
    expect(cardFace("#d64545", true)).toBe("linear-gradient(160deg, #d64545ee 0%, #d64545bb 40%, #d6454577 75%, #d6454555 100%)");
  });
});

describe("the card stack", () => {
  const demo = buildDemoTasks(new Date());
  const cards = () => [...document.querySelectorAll<HTMLElement>("[data-card-depth]")];

  it("shows 暂无任务 for no tasks", () => {
    render(<TaskCardStack tasks={[]} onJump={() => {}} />);
    expect(screen.getByText("暂无任务")).toBeTruthy();
  });

  it("lays twenty cards out with the last on top and the first held at the clamps", () => {
    const twenty: Task[] = Array.from({ length: 20 }, (_, i) => ({ ...demo[1], id: `t${i}`, title: `任务${i}` }));
    render(<TaskCardStack tasks={twenty} onJump={() => {}} />);
    const all = cards();
    expect(all.map((c) => Number(c.dataset.cardDepth))).toEqual(Array.from({ length: 20 }, (_, i) => 19 - i));
    expect(all[0].style.transform).toBe("rotateY(59.5deg) scale(0.82)");
    expect(all[0].style.opacity).toBe("0.55");
    expect([all[0].style.marginLeft, all[1].style.marginLeft]).toEqual(["0px", "-52px"]);
    expect([all[0].style.zIndex, all[19].style.zIndex]).toEqual(["1", "20"]);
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

// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterEach, describe, expect, it } from "vitest";
import { ToolsPage } from "./ToolsPage";

afterEach(cleanup);

function Where() {
  return <p data-testid="where">{useLocation().pathname}</p>;
}

function renderTools() {
  render(
    <MemoryRouter initialEntries={["/tools"]}>
      <ToolsPage />
      <Where />
    </MemoryRouter>,
  );
}

const card = (label: string) => document.querySelector<HTMLButtonElement>(`[data-tool="${label}"]`)!;

describe("tools screen", () => {
  it("shows the five cards in order, the image tool last, disabled and without an arrow", () => {
    renderTools();
    expect([...document.querySelectorAll<HTMLElement>("[data-tool]")].map((c) => c.dataset.tool)).toEqual(["练习", "笔记", "知识可视化", "学情分析", "生图引擎"]);
    expect(card("生图引擎").disabled).toBe(true);
    expect(card("生图引擎").textContent).toContain("即将上线");
    expect(card("生图引擎").querySelector("svg.lucide-arrow-right")).toBeNull();
    expect(card("练习").querySelector("svg.lucide-arrow-right")).not.toBeNull();
  });

  it.each([
    ["练习", "/exercise"],
    ["笔记", "/notes"],
    ["知识可视化", "/knowledge"],
    ["学情分析", "/insights"],
  ])("pressing %s opens %s", (label, path) => {
    renderTools();
    fireEvent.click(card(label));
    expect(screen.getByTestId("where").textContent).toBe(path);
  });

  it("pressing the image tool stays on the screen and shows nothing", () => {
    renderTools();
    fireEvent.click(card("生图引擎"));
    expect(screen.getByTestId("where").textContent).toBe("/tools");
    expect(screen.queryByRole("status")).toBeNull();
  });
});

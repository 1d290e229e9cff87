// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Button } from "./Button";

afterEach(cleanup);

const spinnerOf = (button: HTMLElement) => button.querySelector("svg.animate-spin");

describe("Button", () => {
  it("is enabled, without a spinner, and passes clicks and attributes through", () => {
    const onClick = vi.fn();
    render(
      <Button onClick={onClick} title="保存更改" type="submit" className="w-full">
        保存
      </Button>,
    );
    const button = screen.getByRole("button", { name: "保存" });
    fireEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
    expect(spinnerOf(button)).toBeNull();
    expect(button.getAttribute("title")).toBe("保存更改");
    expect(button.getAttribute("type")).toBe("submit");
    expect(button.classList).toContain("w-full");
  });

  it("while loading is disabled, ignores clicks and shows the spinner before its label", () => {
    const onClick = vi.fn();
    render(
      <Button loading onClick={onClick}>
        保存
      </Button>,
    );
    const button = screen.getByRole("button", { name: "保存" }) as HTMLButtonElement;
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button.disabled).toBe(true);
    const spinner = spinnerOf(button);
    expect(spinner).not.toBeNull();
    expect(button.firstChild).toBe(spinner);
    expect(button.lastChild?.textContent).toBe("保存");
  });

  it("disabled without loading ignores clicks and shows no spinner", () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick}>
        删除
      </Button>,
    );
    const button = screen.getByRole("button", { name: "删除" });
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(spinnerOf(button)).toBeNull();
  });

  it("has the display name Button", () => {
    expect(Button.displayName).toBe("Button");
  });
});

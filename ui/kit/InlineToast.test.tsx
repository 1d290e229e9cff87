// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { InlineToast } from "./InlineToast";
import type { InlineToastType } from "./InlineToast";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("InlineToast", () => {
  it("shows nothing while hidden", () => {
    render(<InlineToast message="已复制" visible={false} onClose={() => {}} />);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each([
    ["info", undefined, "lucide-info", "border-info"],
    ["success", "success", "lucide-circle-check-big", "border-success"],
    ["error", "error", "lucide-circle-alert", "border-error"],
  ] as const)("type %s (given as %s) draws %s with %s", (_name, given, icon, border) => {
    const type: InlineToastType | undefined = given;
    render(<InlineToast message="已复制" type={type} visible onClose={() => {}} />);
    const toast = screen.getByRole("status");
    expect(toast.textContent).toBe("已复制");
    expect(toast.classList).toContain(border);
    expect(toast.querySelector("svg")?.classList).toContain(icon);
  });

  it("asks to close 2500 ms after it is shown, once", () => {
    const onClose = vi.fn();
    render(<InlineToast message="已复制" visible onClose={onClose} />);
    advance(2499);
    expect(onClose).not.toHaveBeenCalled();
    advance(1);
    expect(onClose).toHaveBeenCalledTimes(1);
    advance(10_000);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shown twice in a row with the same onClose closes 2500 ms after each show", () => {
    const onClose = vi.fn();
    const { rerender } = render(<InlineToast message="已复制" visible onClose={onClose} />);
    advance(2500);
    rerender(<InlineToast message="已复制" visible={false} onClose={onClose} />);
    advance(1000);
    rerender(<InlineToast message="已复制" visible onClose={onClose} />);
    advance(2499);
    expect(onClose).toHaveBeenCalledTimes(1);
    advance(1);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("drops its timer when hidden early", () => {
    const onClose = vi.fn();
    const { rerender } = render(<InlineToast message="已复制" visible onClose={onClose} />);
    advance(1000);
    rerender(<InlineToast message="已复制" visible={false} onClose={onClose} />);
    advance(5000);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("restarts its 2500 ms when the message changes while shown", () => {
    const onClose = vi.fn();
    const { rerender } = render(<InlineToast message="已复制" visible onClose={onClose} />);
    advance(2000);
    rerender(<InlineToast message="已保存" visible onClose={onClose} />);
    advance(2499);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("status").textContent).toBe("已保存");
    advance(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("still closes on time when its owner re-renders with a fresh onClose", () => {
    const calls: string[] = [];
    const show = (n: number) => (
      <InlineToast message="已复制" visible onClose={() => calls.push(`close ${n}`)} />
    );
    const { rerender } = render(show(0));
    for (let n = 1; n <= 4; n++) {
      advance(600);
      rerender(show(n));
    }
    advance(100);
    expect(calls).toEqual(["close 4"]);
  });
});

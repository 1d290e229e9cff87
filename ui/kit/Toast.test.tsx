// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastProvider, useToast } from "./Toast";
import type { ToastFn } from "./Toast";

// Captures the provider's `toast` so each test can raise toasts directly.
function renderProvider(): { toast: ToastFn } {
  const handle = {} as { toast: ToastFn };
  function Grab() {
    handle.toast = useToast().toast;
    return null;
  }
  render(
    <ToastProvider>
      <Grab />
    </ToastProvider>,
  );
  return handle;
}

const shown = () => screen.queryAllByRole("status").map((el) => el.textContent);

describe("ToastProvider", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("removes a toast without a duration after 4000 ms", () => {
    const { toast } = renderProvider();
    act(() => toast("success", "已保存"));
    act(() => vi.advanceTimersByTime(3999));
    expect(shown()).toEqual(["已保存"]);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual([]);
  });

  it("honours a given duration", () => {
    const { toast } = renderProvider();
    act(() => toast("info", "短", 1000));
    act(() => vi.advanceTimersByTime(999));
    expect(shown()).toEqual(["短"]);
    act(() => vi.advanceTimersByTime(1));
    expect(shown()).toEqual([]);
  });

  it("keeps a toast of duration 0 until its X is pressed", () => {
    const { toast } = renderProvider();
    act(() => toast("error", "连接失败", 0));
    act(() => vi.advanceTimersByTime(60_000));
    expect(shown()).toEqual(["连接失败"]);
    fireEvent.click(screen.getByRole("button", { name: "关闭" }));
    expect(shown()).toEqual([]);
  });

  it("stacks quick toasts oldest first and expires each on its own clock", () => {
    const { toast } = renderProvider();
    act(() => toast("info", "一"));
    act(() => vi.advanceTimersByTime(1000));
    act(() => toast("warning", "二"));
    act(() => toast("success", "三", 0));
    expect(shown()).toEqual(["一", "二", "三"]);
    act(() => vi.advanceTimersByTime(3000));
    expect(shown()).toEqual(["二", "三"]);
    act(() => vi.advanceTimersByTime(1000));
    expect(shown()).toEqual(["三"]);
  });

  it("closing one toast leaves the others and their timers alone", () => {
    const { toast } = renderProvider();
    act(() => toast("info", "一"));
    act(() => toast("info", "二"));
    act(() => vi.advanceTimersByTime(2000));
    fireEvent.click(screen.getAllByRole("button", { name: "关闭" })[0]!);
    expect(shown()).toEqual(["二"]);
    act(() => vi.advanceTimersByTime(2000));
    expect(shown()).toEqual([]);
  });

  it.each([
    ["success", "lucide-circle-check-big", "text-success"],
    ["error", "lucide-circle-alert", "text-error"],
    ["info", "lucide-info", "text-info"],
    ["warning", "lucide-triangle-alert", "text-warning"],
  ] as const)("draws a %s toast with %s in %s", (type, iconClass, colour) => {
    const { toast } = renderProvider();
    act(() => toast(type, "消息"));
    const icon = screen.getByRole("status").querySelector("svg");
    expect(icon?.classList).toContain(iconClass);
    expect(icon?.classList).toContain(colour);
    expect(icon?.getAttribute("width")).toBe("18");
  });

  it("renders the stack into the document body, outside the provider's parent", () => {
    const { toast } = renderProvider();
    act(() => toast("info", "消息"));
    const stack = screen.getByRole("status").parentElement!;
    expect(stack.parentElement).toBe(document.body);
  });
});

describe("useToast", () => {
  it("throws outside a ToastProvider", () => {
    function Orphan() {
      useToast();
      return null;
    }
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      expect(() => render(<Orphan />)).toThrow(
        new Error("useToast must be used within ToastProvider"),
      );
    } finally {
      quiet.mockRestore();
      cleanup();
    }
  });
});

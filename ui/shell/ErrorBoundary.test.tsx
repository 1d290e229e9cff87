// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ErrorBoundary } from "./ErrorBoundary";

function Screen({ fail }: { fail: boolean }) {
  if (fail) throw new Error("screen failed");
  return <p>内容</p>;
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("ErrorBoundary", () => {
  it("shows a given fallback instead of the error view", () => {
    render(
      <ErrorBoundary fallback={<p>备用</p>}>
        <Screen fail />
      </ErrorBoundary>,
    );
    expect(screen.getByText("备用")).toBeTruthy();
    expect(screen.queryByText("出了点问题")).toBeNull();
  });

  it("keeps the error while the reset key stays, and clears it when the key changes", () => {
    const { rerender } = render(
      <ErrorBoundary resetKey="/tasks">
        <Screen fail />
      </ErrorBoundary>,
    );
    rerender(
      <ErrorBoundary resetKey="/tasks">
        <Screen fail={false} />
      </ErrorBoundary>,
    );
    expect(screen.getByText("出了点问题")).toBeTruthy();

    rerender(
      <ErrorBoundary resetKey="/home">
        <Screen fail={false} />
      </ErrorBoundary>,
    );
    expect(screen.getByText("内容")).toBeTruthy();
  });

  it("catches a screen that throws a value that is not an Error", () => {
    const Thrower = () => {
      throw null;
    };
    render(
      <ErrorBoundary>
        <Thrower />
      </ErrorBoundary>,
    );
    expect(screen.getByText("出了点问题")).toBeTruthy();
  });
});

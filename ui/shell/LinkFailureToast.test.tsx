// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ToastProvider } from "../kit";
import { LINK_FAILED_EVENT, LinkFailureToast } from "./LinkFailureToast";

const shown = () => screen.queryAllByRole("status").map((el) => el.textContent);
const fail = (detail: unknown) => act(() => void window.dispatchEvent(new CustomEvent(LINK_FAILED_EVENT, { detail })));

afterEach(cleanup);

describe("LinkFailureToast", () => {
  it.each<[string, unknown, string[]]>([
    ["a refused link", { uri: "smb://server/share", refused: true }, ["不支持打开此类链接：smb://server/share"]],
    ["a link the desktop cannot open", { uri: "https://example.com/a", refused: false }, ["无法打开链接：https://example.com/a"]],
    [
      "a long address, shortened",
      { uri: `https://example.com/${"a".repeat(200)}`, refused: false },
      [`无法打开链接：https://example.com/${"a".repeat(60)}…`],
    ],
    ["a notice without its fields", { uri: 5 }, []],
    ["a notice without detail", null, []],
  ])("shows %s as a toast", (_name, detail, toasts) => {
    render(
      <ToastProvider>
        <LinkFailureToast />
      </ToastProvider>,
    );
    fail(detail);
    expect(shown()).toEqual(toasts);
  });

  it("stops listening when it goes away", () => {
    const view = render(
      <ToastProvider>
        <LinkFailureToast />
      </ToastProvider>,
    );
    view.rerender(<ToastProvider />);
    fail({ uri: "smb://server/share", refused: true });
    expect(shown()).toEqual([]);
  });
});

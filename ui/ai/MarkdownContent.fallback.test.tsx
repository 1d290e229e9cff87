// @vitest-environment jsdom
import { render } from "@testing-library/react";
import { expect, it, vi } from "vitest";
import { MarkdownContent } from "./MarkdownContent";

// A renderer that fails on one block stands for any failure inside the
// Markdown pipeline.
vi.mock("react-markdown", () => ({
  default: ({ children }: { children: string }) => {
    if (children.includes("坏")) throw new Error("render failed");
    return <p data-formatted="">{children}</p>;
  },
}));

it("shows a block that cannot be rendered as plain text and keeps the others formatted", () => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  const root = render(<MarkdownContent text={"好的一段\n\n坏的 **一段**\n第二行"} />).container;
  const blocks = [...root.querySelectorAll(".markdown-block")];
  expect(blocks[0].querySelector("[data-formatted]")?.textContent).toBe("好的一段\n");
  expect(blocks[1].querySelector("p.whitespace-pre-wrap")?.textContent).toBe("坏的 **一段**\n第二行");
  expect(warn).toHaveBeenCalledWith("[MarkdownContent] Render failed, showing plain text:", expect.any(Error));
});

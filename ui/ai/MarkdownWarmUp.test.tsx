// @vitest-environment jsdom
// The sample rendered once, unseen, when the chat opens: it must leave the
// page as it found it and run once per page, not on every visit.
import { cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { MarkdownWarmUp } from "./MarkdownWarmUp";

// jsdom lays nothing out and has no font set; the warm-up is given one whose
// loading ends when the test says so.
function withFonts(): () => void {
  let loaded!: () => void;
  const ready = new Promise<void>((resolve) => (loaded = resolve));
  Object.defineProperty(document, "fonts", { value: { ready }, configurable: true });
  return loaded;
}

afterEach(() => {
  cleanup();
  Reflect.deleteProperty(document, "fonts");
});

describe("MarkdownWarmUp", () => {
  it("renders nothing where there is no layout engine", async () => {
    const { container } = render(<MarkdownWarmUp />);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(container.innerHTML).toBe("");
  });

  it("renders the sample hidden, takes it away once the fonts have loaded, and only once a page", async () => {
    const fontsLoaded = withFonts();
    const first = render(<MarkdownWarmUp />);
    const sample = await waitFor(() => {
      const element = first.container.firstElementChild as HTMLElement | null;
      expect(element?.querySelector(".katex")).toBeInstanceOf(HTMLElement);
      return element!;
    });
    expect(sample.getAttribute("aria-hidden")).toBe("true");
    expect(sample.style.visibility).toBe("hidden");
    expect(sample.style.position).toBe("fixed");

    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(first.container.innerHTML).not.toBe("");
    fontsLoaded();
    await waitFor(() => expect(first.container.innerHTML).toBe(""));

    first.unmount();
    withFonts();
    const again = render(<MarkdownWarmUp />);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(again.container.innerHTML).toBe("");
  });
});

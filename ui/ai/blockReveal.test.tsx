// @vitest-environment jsdom
// The blocks of a reply with the engine's intersection observer played by
// hand: what the page does when blocks come near the view, leave it, and when
// the screen goes away. (A selection keeping its blocks is tested in the real
// engine, e2e/chat-long-reply: jsdom's Selection.containsNode does not follow
// the standard for partial containment.)
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MarkdownContent } from "./MarkdownContent";

class HandObserver {
  static live = new Set<HandObserver>();

  constructor(readonly report: IntersectionObserverCallback) {
    HandObserver.live.add(this);
  }

  observe() {}

  unobserve() {}

  disconnect() {
    HandObserver.live.delete(this);
  }

  takeRecords() {
    return [];
  }

  /** Reports `targets` as near the view or far from it, at the given size. */
  tell(targets: Element[], near: boolean, size = { width: 320, height: 48 }) {
    const box = { top: 2000, bottom: 2000 + size.height, left: 0, right: size.width, ...size };
    const entries = targets.map((target) => ({ target, isIntersecting: near, boundingClientRect: box, rootBounds: null }));
    this.report(entries as unknown as IntersectionObserverEntry[], this as unknown as IntersectionObserver);
  }
}

const REPLY = Array.from({ length: 6 }, (_, i) => `## 第 ${i + 1} 部分\n\n设 $x_${i}$ 为正。`).join("\n\n");

// Lets the reveal queue run its tasks.
const settle = () => act(() => new Promise<void>((done) => setTimeout(done, 20)));

function blocks(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(".markdown-block")];
}

beforeEach(() => {
  vi.stubGlobal("IntersectionObserver", HandObserver);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  HandObserver.live.clear();
});

describe("blocks near the view and far from it", () => {
  it("renders blocks as they come near, hides far ones in their room, shows them again, and lets go of the observer", async () => {
    const view = render(<MarkdownContent text={REPLY} />);
    const [observer] = HandObserver.live;
    const all = blocks(view.container);
    expect(all).toHaveLength(12);
    expect(all.every((block) => block.hasAttribute("data-pending"))).toBe(true);

    observer.tell(all, true);
    await settle();
    expect(view.container.querySelector("[data-pending]")).toBeNull();
    expect(view.container.querySelectorAll(".katex")).toHaveLength(6);

    observer.tell(all.slice(0, 2), false);
    await settle();
    expect(all.slice(0, 2).map((block) => [block.hasAttribute("data-far"), block.style.containIntrinsicSize])).toEqual([
      [true, "320px 48px"],
      [true, "320px 48px"],
    ]);
    expect(all[0].querySelector("h2")?.textContent).toBe("第 1 部分");
    expect(all[2].hasAttribute("data-far")).toBe(false);

    observer.tell([all[0]], true);
    await settle();
    expect(all[0].hasAttribute("data-far")).toBe(false);
    expect(all[0].style.containIntrinsicSize).toBe("");
    expect(all[1].hasAttribute("data-far")).toBe(true);

    view.unmount();
    expect(HandObserver.live.size).toBe(0);
  });

  it("keeps a block near while fonts still load, and keeps the room it has once they have", async () => {
    let arrived = () => {};
    const fonts = { status: "loading", ready: new Promise<void>((done) => (arrived = done)) };
    Object.defineProperty(document, "fonts", { configurable: true, value: fonts });
    try {
      const view = render(<MarkdownContent text={REPLY} />);
      const [observer] = HandObserver.live;
      const all = blocks(view.container);
      observer.tell(all, true);
      await settle();

      // Told far while a font is on its way, at the size it had without it.
      observer.tell([all[0]], false, { width: 320, height: 42 });
      await settle();
      expect(all[0].hasAttribute("data-far")).toBe(false);

      // The font arrives: the block is measured again and goes far at that size.
      all[0].getBoundingClientRect = () => ({ width: 320, height: 48 }) as DOMRect;
      fonts.status = "loaded";
      arrived();
      await settle();
      expect([all[0].hasAttribute("data-far"), all[0].style.containIntrinsicSize]).toEqual([true, "320px 48px"]);

      // One that came near again before the font arrived stays as it is.
      const again = { status: "loading", ready: new Promise<void>((done) => (arrived = done)) };
      Object.defineProperty(document, "fonts", { configurable: true, value: again });
      observer.tell([all[2]], false);
      observer.tell([all[2]], true);
      again.status = "loaded";
      arrived();
      await settle();
      expect(all[2].hasAttribute("data-far")).toBe(false);
    } finally {
      Reflect.deleteProperty(document, "fonts");
    }
  });
});

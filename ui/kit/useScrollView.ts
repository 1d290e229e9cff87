import { useEffect, useState, type RefObject } from "react";

export interface ScrollView {
  /** How far the content (or the scrolling element itself) is scrolled past the top of the view, in px. */
  scrollTop: number;
  /** The height of the view, in px; 0 before anything lays it out. */
  height: number;
}

// Where `content` starts inside the scrolled content of `scroller`, which is
// positioned, so that it is among the elements content is laid out from.
function offsetWithin(content: HTMLElement, scroller: HTMLElement): number {
  let top = 0;
  for (let element: Element | null = content; element instanceof HTMLElement && element !== scroller; element = element.offsetParent) {
    top += element.offsetTop;
  }
  return top;
}

/**
 * Calls `read` now and whenever `element` is scrolled or resized; answers
 * the function that stops it.
 */
export function followView(element: HTMLElement, read: () => void): () => void {
  read();
  element.addEventListener("scroll", read, { passive: true });
  const observer = typeof ResizeObserver === "function" ? new ResizeObserver(read) : null;
  observer?.observe(element);
  return () => {
    element.removeEventListener("scroll", read);
    observer?.disconnect();
  };
}

/**
 * The scroll offset and height of a scrolling element (put the ref it
 * answers on it, whenever it is drawn), followed while they change. With
 * `content`, an element inside it, the offset is measured from where that
 * element starts; the scrolling element must then be positioned (relative).
 */
export function useScrollView<T extends HTMLElement>(content?: RefObject<HTMLElement | null>) {
  const [target, setTarget] = useState<T | null>(null);
  const [view, setView] = useState<ScrollView>({ scrollTop: 0, height: 0 });
  useEffect(() => {
    if (!target) return;
    const read = () => {
      const start = content?.current ? offsetWithin(content.current, target) : 0;
      setView({ scrollTop: target.scrollTop - start, height: target.clientHeight });
    };
    return followView(target, read);
  }, [target, content]);
  return [setTarget, view] as const;
}

// A long list of rows of one fixed height, rendered as a window: the rows in
// view of its scrolling element and a margin on either side, with the room of
// the others kept above and below, so that the scroll bar stays truthful.
import { useLayoutEffect, useState, type RefObject } from "react";
import { followView } from "./useScrollView";

/** The rows from `start` up to, not including, `end`, and the room in pixels of the rows left out before and after them. */
export interface RowWindow {
  start: number;
  end: number;
  before: number;
  after: number;
}

function rootFontPx(): number {
  return Number.parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
}

/**
 * The window of `count` rows, each `rowRem` rem high (so that it follows the
 * page's font size), shown in the scrolling element `view`; `margin` rows
 * beyond each edge of the view are rendered too.
 */
export function useRowWindow(view: RefObject<HTMLElement | null>, count: number, rowRem: number, margin = 10): RowWindow {
  const [place, setPlace] = useState({ first: 0, last: 0, rowPx: rowRem * 16 });
  useLayoutEffect(() => {
    const element = view.current;
    if (!element) return;
    const measure = () => {
      const rowPx = rowRem * rootFontPx();
      const first = Math.floor(element.scrollTop / rowPx);
      const last = Math.ceil((element.scrollTop + element.clientHeight) / rowPx);
      setPlace((now) => (now.first === first && now.last === last && now.rowPx === rowPx ? now : { first, last, rowPx }));
    };
    return followView(element, measure);
  }, [view, rowRem]);
  const end = Math.min(count, place.last + margin);
  const start = Math.min(Math.max(0, place.first - margin), end);
  return { start, end, before: start * place.rowPx, after: (count - end) * place.rowPx };
}

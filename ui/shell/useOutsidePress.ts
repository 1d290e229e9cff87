import { useEffect } from "react";
import type { RefObject } from "react";

/**
 * Calls `onOutside` on a mouse press outside `ref`. The watch starts on the
 * next turn of the event loop, so the press that opened a menu does not
 * close it again.
 */
export function useOutsidePress(ref: RefObject<HTMLElement | null>, onOutside: () => void): void {
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (event.target instanceof Node && ref.current?.contains(event.target)) return;
      onOutside();
    };
    const start = setTimeout(() => document.addEventListener("mousedown", onPress), 0);
    return () => {
      clearTimeout(start);
      document.removeEventListener("mousedown", onPress);
    };
  }, [ref, onOutside]);
}

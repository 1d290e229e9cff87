import type { ReactNode } from "react";

/** Wraps a screen; it fades in once, when it is first shown. */
export function PageTransition({ children }: { children?: ReactNode }) {
  return <div className="page-transition h-full">{children}</div>;
}

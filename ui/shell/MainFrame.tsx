import type { ReactNode } from "react";

/** The rounded frame that holds the current screen. */
export function MainFrame({ children }: { children?: ReactNode }) {
  return (
    <main
      data-testid="main-frame"
      className="relative h-full w-full overflow-hidden rounded-2xl border border-border bg-bg-primary shadow-sm"
    >
      {children}
    </main>
  );
}

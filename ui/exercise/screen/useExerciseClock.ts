import { useCallback, useEffect, useState } from "react";

export const CLOCK_TICK_MS = 1000;

/** Whole seconds as mm:ss; the minutes grow past 99 without limit. */
export function formatClock(seconds: number): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(Math.floor(seconds / 60))}:${pad(seconds % 60)}`;
}

/** The set's clock: one step a second while it runs and the set is not graded. */
export function useExerciseClock(graded: boolean) {
  const [seconds, setSeconds] = useState(0);
  const [running, setRunning] = useState(false);

  useEffect(() => {
    if (!running || graded) return;
    const timer = setInterval(() => setSeconds((s) => s + 1), CLOCK_TICK_MS);
    return () => clearInterval(timer);
  }, [running, graded]);

  const restart = useCallback(() => {
    setSeconds(0);
    setRunning(true);
  }, []);
  const toggle = useCallback(() => setRunning((on) => !on), []);
  return { seconds, running, restart, toggle };
}

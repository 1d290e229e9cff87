// The first run: a start with no AI model configured opens the onboarding
// screen, once. A start whose settings could not be read is left alone, so
// that a broken database never sends the user through onboarding again.
import { useEffect, useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { useStore } from "zustand";
import { settingsStore } from "../settings";

// The paths the program starts the page at.
const ENTRY_PATHS = new Set(["/", "/index.html", "/home"]);
const REDIRECTED_PATHS = new Set(["/", "/index.html"]);
// Kept for the life of the window, so that reloading the page does not offer it again.
const OFFERED_KEY = "quenlow-onboarding-offered";

export function FirstRunOnboarding() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const ready = useStore(settingsStore, (s) => s.loaded && !s.loadError);
  const noModel = useStore(settingsStore, (s) => s.models.length === 0);
  const [startPath] = useState(pathname);

  // The entry document first leads to "/home"; the onboarding waits for
  // that step, which would otherwise replace it.
  const redirecting = REDIRECTED_PATHS.has(pathname);
  useEffect(() => {
    if (!ready || redirecting || sessionStorage.getItem(OFFERED_KEY)) return;
    sessionStorage.setItem(OFFERED_KEY, "1");
    if (noModel && ENTRY_PATHS.has(startPath)) navigate("/onboarding", { replace: true });
  }, [ready, redirecting, noModel, startPath, navigate]);
  return null;
}

// A page of the program's own bundle that the end-to-end tests open in the
// real web view: it loads the settings and the drawing tabs from the
// program's database, takes the dark mode and font size as the shell does,
// and shows the full-screen drawing panel on the first open tab. The chat
// opens the same panel from a card under an answer.
import "../../index.css";
import { createRoot } from "react-dom/client";
import { clampFontSize, settingsStore } from "../../settings";
import { DrawFullscreenPanel } from "../DrawFullscreenPanel";
import { drawStore } from "../drawStore";

const report = { ready: false, closed: false };

async function start(): Promise<void> {
  await settingsStore.getState().loadFromDB();
  const { darkMode, fontSize } = settingsStore.getState();
  document.documentElement.classList.toggle("dark", darkMode);
  document.documentElement.style.fontSize = `${clampFontSize(fontSize)}px`;
  await drawStore.getState().loadFromDB();
  const first = drawStore.getState().tabs.find((tab) => !tab.closed);
  createRoot(document.getElementById("root") as HTMLElement).render(
    <DrawFullscreenPanel tabId={first?.id ?? ""} onClose={() => (report.closed = true)} />,
  );
  report.ready = true;
}

declare global {
  interface Window {
    drawPanelTest: { report: typeof report };
  }
}

window.drawPanelTest = { report };
void start();

// A page of the program's own bundle that the end-to-end tests open in the
// real web view: it mounts the GeoGebra canvas with the lists a test hands
// it and records what the applet frame was asked to do.
import { createRoot } from "react-dom/client";
import { GeoGebraCanvas, type GeoGebraCanvasProps } from "../GeoGebraCanvas";

const report = {
  calls: [] as unknown[][],
  ready: 0,
};

window.addEventListener("message", (event) => {
  const data = event.data as { type?: string; entry?: unknown[] };
  if (data?.type === "stand-in-call" && Array.isArray(data.entry)) report.calls.push(data.entry);
});

const root = createRoot(document.getElementById("root") as HTMLElement);

function mount(props: Omit<GeoGebraCanvasProps, "onApiReady">): void {
  root.render(<GeoGebraCanvas {...props} onApiReady={() => (report.ready += 1)} />);
}

declare global {
  interface Window {
    geogebraTest: { mount: typeof mount; report: typeof report };
  }
}

window.geogebraTest = { mount, report };

// A page of the program's own bundle that the end-to-end tests and the
// engine benchmark open in the real web view: it mounts the diagram canvas
// with the properties a test hands it and reports what the canvas did.
import { createRoot } from "react-dom/client";
import { OmniDrawCanvas } from "../OmniDrawCanvas";
import type { OmniDrawCanvasProps } from "../OmniDrawCanvas";
import { OmniDraw, drawAxes, drawGrid, drawText, fontString, parseScriptRuns, registerRenderer, substituteSymbols } from "../index";
import type { OmniDiagram, Viewport } from "../index";

interface ListenerRecord {
  target: "canvas" | "window" | "other";
  type: string;
  /** null when the listener was added without options. */
  passive: boolean | null;
}

interface MountProps extends Omit<OmniDrawCanvasProps, "json" | "onViewportChange"> {
  kind?: string;
  config?: unknown;
  /** Stands in for the screen's device pixel ratio. */
  dpr?: number;
}

const report = {
  drawn: [] as { width: number; height: number; origin: [number, number] | null }[],
  viewports: [] as Viewport[],
  listeners: [] as ListenerRecord[],
};

const addEventListener = EventTarget.prototype.addEventListener;
EventTarget.prototype.addEventListener = function (this: EventTarget, type: string, listener, options?: boolean | AddEventListenerOptions) {
  const target = this instanceof HTMLCanvasElement ? "canvas" : this === window ? "window" : "other";
  if (target !== "other") report.listeners.push({ target, type, passive: typeof options === "object" ? (options.passive ?? null) : null });
  addEventListener.call(this, type, listener, options);
};

registerRenderer("test:probe", (_config, { ctx, width, height, coord2D }) => {
  const origin = coord2D?.toPixel([0, 0]) ?? null;
  report.drawn.push({ width, height, origin });
  ctx.fillStyle = "#2563eb";
  ctx.fillRect(width / 2 - 20, height / 2 - 20, 40, 40);
});

const root = createRoot(document.getElementById("root") as HTMLElement);
let mounts = 0;

function mount({ kind = "test:probe", config, dpr, ...props }: MountProps): void {
  if (dpr !== undefined) Object.defineProperty(window, "devicePixelRatio", { value: dpr, configurable: true });
  report.drawn.length = 0;
  report.viewports.length = 0;
  report.listeners.length = 0;
  // A new key per mount: every test starts from a freshly created canvas.
  mounts += 1;
  root.render(<OmniDrawCanvas key={mounts} {...props} json={{ kind, config }} onViewportChange={(v) => report.viewports.push(v)} />);
}

// The benchmark's frame: grid, axes and 1,000 runs of marked-up text at
// 1200 × 752 CSS pixels and dpr 2. Its floor draws the same glyph runs
// with plain fillText calls, already split and substituted.
const BENCH_TEXTS = Array.from({ length: 1000 }, (_, i) => `F_{net} = ma^2 + alpha_${i % 10} -> ${i}`);

registerRenderer("test:text-runs", (_config, { ctx, width, height }) => {
  BENCH_TEXTS.forEach((text, i) => drawText(ctx, text, (i % 8) * (width / 8) + 4, 14 + Math.floor(i / 8) * 6 % height, { fontSize: 13 }));
});

function benchFrames(frames: number, floor: boolean): number[] {
  const canvas = document.createElement("canvas");
  canvas.width = 2400;
  canvas.height = 1504;
  const ctx = canvas.getContext("2d") as CanvasRenderingContext2D;
  ctx.scale(2, 2);
  const axesOptions = { origin: [600, 376] as [number, number], canvasWidth: 1200, canvasHeight: 752, step: 40, xLabel: "x", yLabel: "y" };
  const runs = BENCH_TEXTS.map((text) => parseScriptRuns(substituteSymbols(text)));
  const times: number[] = [];
  for (let frame = 0; frame < frames; frame++) {
    const start = performance.now();
    if (floor) {
      ctx.clearRect(0, 0, 1200, 752);
      drawGrid(ctx, 1200, 752, { origin: axesOptions.origin });
      drawAxes(ctx, axesOptions);
      ctx.fillStyle = "#000000";
      runs.forEach((line, i) => {
        let x = (i % 8) * 150 + 4;
        for (const run of line) {
          ctx.font = fontString(run.level === "normal" ? 13 : 9);
          ctx.fillText(run.text, x, 14 + Math.floor(i / 8) * 6 % 752);
          x += run.text.length * 7;
        }
      });
    } else {
      OmniDraw.render({ kind: "test:text-runs" }, canvas, { dpr: 2, showGrid: true, showAxes: true, axesOptions });
    }
    // Reading a pixel makes the frame's drawing actually happen.
    ctx.getImageData(0, 0, 1, 1);
    times.push(performance.now() - start);
  }
  return times;
}

/** Milliseconds of each of `frames` draws of one diagram at 1200 × 752 CSS pixels and dpr 2, as the full-screen panel draws it. */
function benchDiagram(diagram: OmniDiagram, frames: number): number[] {
  const canvas = document.createElement("canvas");
  canvas.width = 2400;
  canvas.height = 1504;
  const ctx = canvas.getContext("2d") as CanvasRenderingContext2D;
  const times: number[] = [];
  for (let frame = 0; frame < frames; frame++) {
    const start = performance.now();
    ctx.setTransform(2, 0, 0, 2, 0, 0);
    OmniDraw.render(diagram, canvas, { dpr: 2 });
    ctx.getImageData(0, 0, 1, 1);
    times.push(performance.now() - start);
  }
  return times;
}

declare global {
  interface Window {
    diagramCanvasTest: {
      mount: typeof mount;
      report: typeof report;
      benchFrames: typeof benchFrames;
      benchDiagram: typeof benchDiagram;
    };
  }
}

window.diagramCanvasTest = { mount, report, benchFrames, benchDiagram };
mount({});

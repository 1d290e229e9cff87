// Shows one diagram on a canvas element, sharp on high-density screens, and
// optionally lets the user zoom and pan: "viewport" mode moves the world
// rectangle the diagram is drawn into and redraws; "transform" mode scales
// and moves the drawn bitmap with a CSS transform and never redraws.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { CSSProperties } from "react";
import { OmniDraw, drawMessageLines, kindOf } from "./index";
import type { OmniDiagram, RenderOptions, Viewport } from "./types";
import { DEFAULT_VIEWPORT, panViewport, pinchScale, zoomTransform, zoomViewport } from "./canvasGestures";
import type { Transform } from "./canvasGestures";
import { drawnBox, fitTransform, paperChannels } from "./contentFit";

export type CanvasInteraction = false | "viewport" | "transform";

export interface OmniDrawCanvasProps {
  json: OmniDiagram;
  width?: number;
  height?: number;
  options?: RenderOptions;
  className?: string;
  interactive?: CanvasInteraction;
  superSample?: number;
  /** Read once, when the canvas is created. */
  initialViewport?: Viewport;
  /** Enlarges and centres a drawing that covers only part of the canvas. */
  fitContent?: boolean;
  onViewportChange?: (viewport: Viewport) => void;
}

/**
 * The sheet every diagram is drawn on, in the light and the dark theme alike:
 * the kinds draw dark ink and pale fills chosen for paper, so the canvas
 * brings its own paper instead of showing the panel's colour through.
 */
export const DIAGRAM_PAPER = "#fbfaf7";

interface DragRecord {
  x: number;
  y: number;
  tx: number;
  ty: number;
  viewport: Viewport;
}

interface PinchRecord {
  distance: number;
  scale: number;
}

const touchDistance = (touches: TouchList) =>
  Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY);

/**
 * Draws the diagram once on a sheet of the canvas's CSS size and works out
 * the transform that makes what was drawn fill the canvas.
 */
function contentFit(json: OmniDiagram, width: number, height: number, options: RenderOptions) {
  const trial = document.createElement("canvas");
  trial.width = Math.max(1, Math.round(width));
  trial.height = Math.max(1, Math.round(height));
  const paper = options.background ?? DIAGRAM_PAPER;
  OmniDraw.render(json, trial, { ...options, dpr: 1, background: paper, contentTransform: undefined });
  const ctx = trial.getContext("2d");
  if (!ctx) return undefined;
  const pixels = ctx.getImageData(0, 0, trial.width, trial.height).data;
  return fitTransform(drawnBox(pixels, trial.width, trial.height, paperChannels(paper)), trial.width, trial.height);
}

function cssTransform({ scale, tx, ty }: Transform): string {
  return `scale(${scale}) translate(${tx / scale}px, ${ty / scale}px)`;
}

export function OmniDrawCanvas({
  json,
  width = 600,
  height = 400,
  options,
  className,
  interactive = false,
  superSample = 2,
  initialViewport,
  onViewportChange,
  fitContent = false,
}: OmniDrawCanvasProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [viewport, setViewport] = useState<Viewport>(() => initialViewport ?? DEFAULT_VIEWPORT);
  // The handlers read these refs, so that a burst of wheel events within one
  // render each build on the step before and none is lost.
  const viewportRef = useRef(viewport);
  const transformRef = useRef<Transform>({ scale: 1, tx: 0, ty: 0 });
  const dragRef = useRef<DragRecord | null>(null);
  const pinchRef = useRef<PinchRecord | null>(null);
  const propsRef = useRef({ width, height, onViewportChange });
  useLayoutEffect(() => {
    propsRef.current = { width, height, onViewportChange };
  });
  const [dragging, setDragging] = useState(false);

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const factor = (window.devicePixelRatio || 1) * superSample;
    // Assigning the size also resets the context's whole state, so whatever
    // a renderer left behind (even after a throw) is gone before each draw.
    canvas.width = Math.round(width * factor);
    canvas.height = Math.round(height * factor);
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(factor, 0, 0, factor, 0, 0);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    const paper = options?.background ?? DIAGRAM_PAPER;
    const renderOptions: RenderOptions = { ...options, dpr: factor, background: paper };
    if (interactive === "viewport") {
      renderOptions.viewport = viewport;
      renderOptions.showGrid = options?.showGrid ?? true;
      renderOptions.showAxes = options?.showAxes ?? true;
    }
    try {
      if (fitContent) renderOptions.contentTransform = contentFit(json, width, height, renderOptions);
      OmniDraw.render(json, canvas, renderOptions);
    } catch (error) {
      // One broken diagram shows its error in place instead of taking the
      // whole screen down.
      const message = error instanceof Error ? error.message : String(error);
      console.error(`[OmniDrawCanvas] Failed to render "${kindOf(json)}":`, error);
      canvas.width = Math.round(width * factor);
      ctx.setTransform(factor, 0, 0, factor, 0, 0);
      ctx.fillStyle = paper;
      ctx.fillRect(0, 0, width, height);
      drawMessageLines(ctx, width, height, ["⚠ 渲染失败", `图类型：${kindOf(json)}`, message.slice(0, 80)]);
    }
  }, [json, width, height, options, interactive, superSample, viewport, fitContent]);

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    canvas.style.transform = interactive === "transform" ? cssTransform(transformRef.current) : "";
  }, [interactive]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || !interactive) return;
    const mode = interactive;

    const moveViewport = (next: Viewport) => {
      viewportRef.current = next;
      setViewport(next);
      propsRef.current.onViewportChange?.(next);
    };
    const moveTransform = (next: Transform) => {
      transformRef.current = next;
      canvas.style.transform = cssTransform(next);
    };
    // The pointer relative to the canvas element as laid out, before the
    // pan: the bounding box already includes the translation.
    const pointer = (clientX: number, clientY: number) => {
      const box = canvas.getBoundingClientRect();
      if (mode !== "transform") return { x: clientX - box.left, y: clientY - box.top };
      return { x: clientX - box.left + transformRef.current.tx, y: clientY - box.top + transformRef.current.ty };
    };
    const startDrag = (clientX: number, clientY: number) => {
      const { tx, ty } = transformRef.current;
      dragRef.current = { x: clientX, y: clientY, tx, ty, viewport: viewportRef.current };
      setDragging(true);
    };
    const endDrag = () => {
      if (dragRef.current) setDragging(false);
      dragRef.current = null;
    };
    const dragTo = (clientX: number, clientY: number) => {
      const drag = dragRef.current;
      if (!drag) return;
      const dx = clientX - drag.x;
      const dy = clientY - drag.y;
      if (mode === "viewport") {
        const { width: w, height: h } = propsRef.current;
        moveViewport(panViewport(drag.viewport, w, h, dx, dy));
      } else {
        moveTransform({ ...transformRef.current, tx: drag.tx + dx, ty: drag.ty + dy });
      }
    };

    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const { x, y } = pointer(event.clientX, event.clientY);
      if (mode === "viewport") {
        const { width: w, height: h } = propsRef.current;
        moveViewport(zoomViewport(viewportRef.current, w, h, x, y, event.deltaY > 0));
      } else {
        moveTransform(zoomTransform(transformRef.current, x, y, event.deltaY > 0));
      }
    };
    const onMouseDown = (event: MouseEvent) => {
      if (event.button === 0) startDrag(event.clientX, event.clientY);
    };
    const onMouseMove = (event: MouseEvent) => dragTo(event.clientX, event.clientY);
    const onMouseUp = () => endDrag();
    const onTouchStart = (event: TouchEvent) => {
      if (event.touches.length === 1) {
        startDrag(event.touches[0].clientX, event.touches[0].clientY);
      } else if (event.touches.length === 2) {
        pinchRef.current = { distance: touchDistance(event.touches), scale: transformRef.current.scale };
        endDrag();
      }
    };
    const onTouchMove = (event: TouchEvent) => {
      event.preventDefault();
      const pinch = pinchRef.current;
      if (pinch) {
        if (event.touches.length === 2 && mode === "transform") {
          moveTransform({ ...transformRef.current, scale: pinchScale(pinch.scale, pinch.distance, touchDistance(event.touches)) });
        }
        return;
      }
      if (event.touches.length === 1) dragTo(event.touches[0].clientX, event.touches[0].clientY);
    };
    const onTouchEnd = () => {
      endDrag();
      pinchRef.current = null;
    };

    const active: AddEventListenerOptions = { passive: false };
    canvas.addEventListener("wheel", onWheel, active);
    canvas.addEventListener("mousedown", onMouseDown);
    window.addEventListener("mousemove", onMouseMove);
    window.addEventListener("mouseup", onMouseUp);
    canvas.addEventListener("touchstart", onTouchStart, active);
    canvas.addEventListener("touchmove", onTouchMove, active);
    canvas.addEventListener("touchend", onTouchEnd);
    return () => {
      canvas.removeEventListener("wheel", onWheel);
      canvas.removeEventListener("mousedown", onMouseDown);
      window.removeEventListener("mousemove", onMouseMove);
      window.removeEventListener("mouseup", onMouseUp);
      canvas.removeEventListener("touchstart", onTouchStart);
      canvas.removeEventListener("touchmove", onTouchMove);
      canvas.removeEventListener("touchend", onTouchEnd);
      dragRef.current = null;
      pinchRef.current = null;
      setDragging(false);
    };
  }, [interactive]);

  const style: CSSProperties = { width: `${width}px`, height: `${height}px` };
  if (interactive) {
    style.cursor = dragging ? "grabbing" : "grab";
    style.touchAction = "none";
    if (interactive === "transform") style.transformOrigin = "0 0";
  }
  return <canvas ref={canvasRef} className={className} style={style} />;
}

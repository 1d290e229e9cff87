// Shows one GeoGebra tab: creates the applet (in its own sandboxed frame),
// replays the tab's commands and style operations into it, and keeps it in
// step as the lists grow or change.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { errorText } from "../bridge/errorText";
import { createAppletFrame, type AppletFrame } from "./appletFrame";
import { randomSuffix } from "./drawStore";
import { applyGeoGebraScene, clearApplet, replayPlan, type GeoGebraApi } from "./geogebraScene";
import type { StyleOp } from "./types";

export interface GeoGebraCanvasProps {
  commands: string[];
  styleOps: StyleOp[];
  appType?: string;
  showToolBar?: boolean;
  showAlgebraInput?: boolean;
  containerId?: string;
  onApiReady?: (api: GeoGebraApi) => void;
}

// Only one applet lives in the page at a time: a new one removes the others.
const liveFrames = new Map<string, AppletFrame>();

function removeOtherApplets(keepId: string): void {
  for (const [id, frame] of liveFrames) {
    if (id === keepId) continue;
    frame.remove();
    liveFrames.delete(id);
  }
}

/** Polls for the element to have a size: first after 50 ms, then every 100 ms, at most `maxTries` times. */
export function waitForContainer(id: string, maxTries = 50, isAbandoned: () => boolean = () => false): Promise<boolean> {
  return new Promise((resolve) => {
    let tries = 0;
    const attempt = () => {
      if (isAbandoned()) return resolve(false);
      tries += 1;
      const element = document.getElementById(id);
      if (element && element.offsetWidth > 0 && element.offsetHeight > 0) return resolve(true);
      if (tries >= maxTries) return resolve(false);
      setTimeout(attempt, 100);
    };
    setTimeout(attempt, 50);
  });
}

const INIT_FAILED = "GeoGebra 初始化失败";
const CJK = /[\u3400-\u9fff]/;

/**
 * The text a student sees for a failed start: the view's own messages are
 * Chinese and shown as they are; anything else (an applet's or the engine's
 * own English wording) is only logged, and the view says the start failed.
 */
export function failureText(failure: unknown): string {
  const message = errorText(failure, { textOnly: true });
  return CJK.test(message) ? message : INIT_FAILED;
}

export function GeoGebraCanvas({
  commands,
  styleOps,
  appType = "graphing",
  showToolBar = false,
  showAlgebraInput = false,
  containerId = "ggb",
  onApiReady,
}: GeoGebraCanvasProps) {
  const [elementId] = useState(() => `${containerId}-${Date.now()}-${randomSuffix()}`);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [reload, setReload] = useState(0);
  const container = useRef<HTMLDivElement>(null);
  const mount = useRef<HTMLDivElement>(null);
  const api = useRef<GeoGebraApi | null>(null);
  const applied = useRef<{ commands: string[]; styleOps: StyleOp[] } | null>(null);
  const appTypeInUse = useRef(appType);
  const queue = useRef<Promise<void>>(Promise.resolve());
  const latest = useRef({ commands, styleOps, appType, showToolBar, showAlgebraInput, onApiReady });
  useLayoutEffect(() => {
    latest.current = { commands, styleOps, appType, showToolBar, showAlgebraInput, onApiReady };
  });

  // Initialisation: once, and again on every reload.
  useEffect(() => {
    let abandoned = false;
    let frame: AppletFrame | null = null;
    const host = mount.current;
    const start = latest.current;
    appTypeInUse.current = start.appType;
    (async () => {
      removeOtherApplets(elementId);
      if (!(await waitForContainer(elementId, 50, () => abandoned)) || abandoned) return;
      const created = await createAppletFrame(mount.current as HTMLElement, {
        appName: start.appType,
        showToolBar: start.showToolBar,
        showAlgebraInput: start.showAlgebraInput,
        showMenuBar: false,
        showResetIcon: true,
        enableLabelDrags: false,
        enableShiftDragZoom: true,
        enableRightClick: true,
        language: "zh",
        labeling: false,
      });
      if (abandoned) return created.remove();
      frame = created;
      liveFrames.set(elementId, created);
      await created.api.call("setErrorDialogsActive", false).catch(() => undefined);
      await applyGeoGebraScene(created.api, start.commands, start.styleOps);
      if (abandoned) return;
      api.current = created.api;
      applied.current = { commands: start.commands, styleOps: start.styleOps };
      setLoading(false);
      start.onApiReady?.(created.api);
    })().catch((failure: unknown) => {
      if (abandoned) return;
      console.error("[GeoGebraCanvas] Init error:", failure);
      setError(failureText(failure));
      setLoading(false);
    });
    return () => {
      abandoned = true;
      api.current = null;
      if (frame) {
        frame.remove();
        liveFrames.delete(elementId);
      }
      host?.replaceChildren();
    };
  }, [elementId, reload]);

  // A new app type means a new applet, which replays the whole lists.
  useLayoutEffect(() => {
    if (appType === appTypeInUse.current) return;
    appTypeInUse.current = appType;
    applied.current = null;
    api.current = null;
    setLoading(true);
    setError(null);
    setReload((n) => n + 1);
  }, [appType]);

  // Keeping the applet in step with the lists.
  useEffect(() => {
    const target = api.current;
    const last = applied.current;
    if (loading || !target || !last || (last.commands === commands && last.styleOps === styleOps)) return;
    applied.current = { commands, styleOps };
    const plan = replayPlan(last.commands, commands);
    // Each update is caught on its own, so one that fails never blocks the ones queued after it.
    queue.current = queue.current
      .then(async () => {
        if (plan.clear) await clearApplet(target);
        await applyGeoGebraScene(target, plan.commands, styleOps);
      })
      .catch((failure: unknown) => console.error("[GeoGebraCanvas] Update error:", failure));
  }, [commands, styleOps, loading]);

  // A container that had no size starts the applet once it gets one.
  useEffect(() => {
    const element = container.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    let empty = element.offsetWidth === 0 && element.offsetHeight === 0;
    const observer = new ResizeObserver(() => {
      const nowEmpty = element.offsetWidth === 0 && element.offsetHeight === 0;
      if (empty && !nowEmpty && api.current === null) setReload((n) => n + 1);
      empty = nowEmpty;
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  return (
    <div ref={container} className="relative h-full min-h-[200px] w-full" data-geogebra="">
      <div ref={mount} id={elementId} className="absolute inset-0" />
      {loading && !error && (
        <div
          className="absolute inset-0 flex flex-col items-center justify-center gap-2 text-sm text-text-muted"
          style={{ backgroundColor: "color-mix(in oklab, var(--bg-secondary) 70%, transparent)" }}
        >
          <span className="size-6 animate-spin rounded-full border-2 border-brand-500 border-t-transparent" aria-hidden="true" />
          {appType === "3d" ? "正在加载 GeoGebra 3D..." : "正在加载 GeoGebra..."}
        </div>
      )}
      {error && <div className="absolute inset-0 flex items-center justify-center text-sm text-error" role="alert">{error}</div>}
    </div>
  );
}

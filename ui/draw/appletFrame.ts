// The page's side of the GeoGebra applet frame. The applet is code from
// another party, so it runs in a sandboxed frame of its own (scripts only,
// an opaque origin, no bridge) and the page talks to it by messages: one
// "create" with the applet parameters, then applet calls answered by id.
import { GEOGEBRA_METHODS, type GeoGebraApi, type GeoGebraMethod } from "./geogebraScene";

export const DEFAULT_APPLET_HOST = "https://www.geogebra.org";
/** Local storage key of another applet host (a mirror, or the test stand-in). */
export const APPLET_HOST_KEY = "geogebra-applet-host";
export const SCRIPT_FAILED = "GeoGebra 脚本加载失败，请检查网络连接";

const FRAME_TIMEOUT_MS = 10_000;
const LOAD_TIMEOUT_MS = 30_000;
const CALL_TIMEOUT_MS = 10_000;

export function appletHost(): string {
  const stored = globalThis.localStorage?.getItem(APPLET_HOST_KEY);
  return stored && /^(https:|quenlow:)\/\/[^\s"'<>]+$/.test(stored) ? stored.replace(/\/+$/, "") : DEFAULT_APPLET_HOST;
}

function frameDocument(): string {
  const script = new URL("/geogebra/frame.js", window.location.href).href;
  return (
    '<!doctype html><html><head><meta charset="utf-8"></head>' +
    '<body style="margin:0;overflow:hidden"><div id="applet" style="width:100vw;height:100vh"></div>' +
    `<script src="${script}"></script></body></html>`
  );
}

export interface AppletFrame {
  api: GeoGebraApi;
  remove(): void;
}

/**
 * Puts a sandboxed applet frame into `mount`, creates the applet with
 * `params`, and resolves once it has loaded; rejects with the text to show
 * when the script or the applet cannot be loaded.
 */
export function createAppletFrame(mount: HTMLElement, params: Record<string, unknown>, host = appletHost()): Promise<AppletFrame> {
  const frame = document.createElement("iframe");
  frame.setAttribute("sandbox", "allow-scripts");
  frame.setAttribute("title", "GeoGebra");
  frame.style.cssText = "border:0;width:100%;height:100%;display:block";
  frame.srcdoc = frameDocument();
  let nextId = 0;
  const calls = new Map<number, { resolve: (value: unknown) => void; reject: (error: Error) => void; timer: ReturnType<typeof setTimeout> }>();
  let onMessage: (event: MessageEvent) => void = () => undefined;
  const remove = () => {
    window.removeEventListener("message", onMessage);
    for (const pending of calls.values()) {
      clearTimeout(pending.timer);
      pending.reject(new Error("the applet was removed"));
    }
    calls.clear();
    frame.remove();
  };
  const send = (message: unknown) => frame.contentWindow?.postMessage(message, "*");
  const api: GeoGebraApi = {
    call(method: GeoGebraMethod, ...args: unknown[]) {
      if (!(GEOGEBRA_METHODS as readonly string[]).includes(method)) return Promise.reject(new Error(`unknown applet call ${method}`));
      const id = (nextId += 1);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          calls.delete(id);
          reject(new Error(`the applet did not answer ${method}`));
        }, CALL_TIMEOUT_MS);
        calls.set(id, { resolve, reject, timer });
        send({ type: "call", id, method, args });
      });
    },
  };

  return new Promise<AppletFrame>((resolve, reject) => {
    let timer = setTimeout(() => fail(new Error("GeoGebra 初始化失败")), FRAME_TIMEOUT_MS);
    const fail = (error: Error) => {
      clearTimeout(timer);
      remove();
      reject(error);
    };
    onMessage = (event: MessageEvent) => {
      // Only the frame this view made may answer it.
      if (event.source !== frame.contentWindow || typeof event.data !== "object" || event.data === null) return;
      const message = event.data as { type?: string; id?: number; value?: unknown; error?: string; message?: string };
      if (message.type === "frame-ready") {
        clearTimeout(timer);
        timer = setTimeout(() => fail(new Error(SCRIPT_FAILED)), LOAD_TIMEOUT_MS);
        send({ type: "create", host, params });
      } else if (message.type === "ready") {
        clearTimeout(timer);
        resolve({ api, remove });
      } else if (message.type === "failed") {
        fail(new Error(message.message || "GeoGebra 初始化失败"));
      } else if (message.type === "result" && typeof message.id === "number") {
        const pending = calls.get(message.id);
        if (!pending) return;
        calls.delete(message.id);
        clearTimeout(pending.timer);
        if (typeof message.error === "string") pending.reject(new Error(message.error));
        else pending.resolve(message.value);
      }
    };
    window.addEventListener("message", onMessage);
    mount.appendChild(frame);
  });
}

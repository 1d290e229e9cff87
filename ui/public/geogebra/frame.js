// The GeoGebra applet's own document. It runs in a sandboxed frame with an
// origin of its own and no access to the program's bridge: it loads the
// deploy script from the applet host, creates the applet when the page asks,
// and answers the page's applet calls by message.
"use strict";
(() => {
  const METHODS = new Set([
    "setErrorDialogsActive", "setRepaintActive", "evalCommand", "setColor", "setLineStyle", "setCaption",
    "setLabelVisible", "setFixed", "setFilling", "getAllObjectNames", "deleteObject", "reset",
  ]);
  let api = null;
  let pending = null;

  const post = (message) => window.parent.postMessage(message, "*");

  function loadScript(host) {
    if (typeof window.GGBApplet === "function") return Promise.resolve();
    if (pending) return pending;
    pending = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = `${host}/apps/deployggb.js`;
      script.async = true;
      script.crossOrigin = "anonymous";
      script.onload = () => {
        if (typeof window.GGBApplet === "function") return resolve();
        pending = null;
        reject(new Error("GeoGebra API 加载失败"));
      };
      script.onerror = () => {
        pending = null;
        reject(new Error("GeoGebra 脚本加载失败，请检查网络连接"));
      };
      document.head.appendChild(script);
    });
    return pending;
  }

  async function create({ host, params }) {
    try {
      await loadScript(host);
      const applet = new window.GGBApplet(
        {
          ...params,
          appletOnLoad: (loaded) => {
            api = loaded;
            post({ type: "ready" });
          },
        },
        true,
      );
      applet.inject("applet");
    } catch (error) {
      post({ type: "failed", message: (error && error.message) || "" });
    }
  }

  function call({ id, method, args }) {
    if (!api || !METHODS.has(method) || !Array.isArray(args)) {
      post({ type: "result", id, error: `applet call refused: ${String(method)}` });
      return;
    }
    try {
      const value = api[method](...args);
      post({ type: "result", id, value: value === undefined ? null : value });
    } catch (error) {
      post({ type: "result", id, error: String((error && error.message) || error) });
    }
  }

  window.addEventListener("message", (event) => {
    if (event.source !== window.parent || typeof event.data !== "object" || event.data === null) return;
    if (event.data.type === "create") void create(event.data);
    else if (event.data.type === "call") call(event.data);
  });
  post({ type: "frame-ready" });
})();

#include "shell/page_scripts.h"

namespace quenlow::shell {

const char* const k_page_bridge_script = R"js((() => {
  "use strict";
  const pending = new Map();
  const queued = [];
  let port = null;
  let nextId = 1;

  const onPort = (event) => {
    if (port || event.source !== window || event.origin !== location.origin) return;
    const data = event.data;
    if (!data || data.quenlowBridgePort !== true || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    window.removeEventListener("message", onPort, true);
    port = event.ports[0];
    port.onmessage = (reply) => {
      const entry = pending.get(reply.data.id);
      if (!entry) return;
      pending.delete(reply.data.id);
      if (reply.data.ok) entry.resolve(reply.data.value);
      else entry.reject(new Error(reply.data.error));
    };
    for (const message of queued.splice(0)) port.postMessage(message);
  };
  window.addEventListener("message", onPort, true);

  const send = (message) => (port ? port.postMessage(message) : queued.push(message));
  const bridge = Object.freeze({
    postMessage(request) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        try {
          send({ id, request });
        } catch (error) {
          pending.delete(id);
          reject(new Error("bridge request cannot be sent: " + (error && error.message ? error.message : error)));
        }
      });
    },
  });
  Object.defineProperty(window, "webkit", {
    value: Object.freeze({ messageHandlers: Object.freeze({ bridge }) }),
    writable: false,
    configurable: false,
  });
})();
)js";

const char* const k_relay_script = R"js((() => {
  "use strict";
  const handler = window.webkit.messageHandlers.bridge;
  const channel = new MessageChannel();
  const text = (error) => (error && error.message ? error.message : String(error));

  // Typed arrays reach the host as plain objects, so bytes cross as Base64
  // in {"$bytes": ...}; replies come as [hasBytes, value].
  const toBase64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };
  const fromBase64 = (encoded) => {
    const binary = atob(encoded);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  };
  const untag = (value) => {
    if (Array.isArray(value)) return value.map(untag);
    if (value && typeof value === "object") {
      const keys = Object.keys(value);
      if (keys.length === 1 && keys[0] === "$bytes" && typeof value.$bytes === "string") {
        return fromBase64(value.$bytes);
      }
      for (const key of keys) value[key] = untag(value[key]);
    }
    return value;
  };
  const outgoing = (request) => {
    if (!request || typeof request !== "object") return request;
    let body = request.body;
    if (body instanceof ArrayBuffer) body = new Uint8Array(body);
    if (!ArrayBuffer.isView(body)) return request;
    const bytes = new Uint8Array(body.buffer, body.byteOffset, body.byteLength);
    return { ...request, body: { $bytes: toBase64(bytes) } };
  };

  channel.port1.onmessage = (event) => {
    const { id, request } = event.data || {};
    let answer;
    try {
      answer = handler.postMessage(outgoing(request));
    } catch (error) {
      channel.port1.postMessage({ id, ok: false, error: text(error) });
      return;
    }
    answer.then(
      ([hasBytes, value]) => channel.port1.postMessage({ id, ok: true, value: hasBytes ? untag(value) : value }),
      (error) => channel.port1.postMessage({ id, ok: false, error: text(error) }),
    );
  };
  window.postMessage({ quenlowBridgePort: true }, location.origin, [channel.port2]);

  const windowCommand = (cmd) => {
    handler.postMessage({ cmd, args: { label: "main" }, headers: {} }).catch((error) => {
      console.error("[window] " + cmd + " failed: " + text(error));
    });
  };
  // The move starts with the first motion of the held button rather than the
  // press itself: the window manager takes the pointer once a move begins,
  // and a plain double press must still reach the page whole.
  let armed = false;
  document.addEventListener(
    "mousedown",
    (event) => {
      armed = false;
      if (event.button !== 0 || !(event.target instanceof Element)) return;
      const mark = event.target.getAttribute("data-drag-region");
      if (mark === null || mark === "false") return;
      event.preventDefault();
      if (event.detail === 2) windowCommand("plugin:window|internal_toggle_maximize");
      else if (event.detail === 1) armed = true;
    },
    true,
  );
  document.addEventListener(
    "mousemove",
    (event) => {
      if (!armed) return;
      armed = false;
      if (event.buttons & 1) windowCommand("plugin:window|start_dragging");
    },
    true,
  );
  document.addEventListener("mouseup", () => (armed = false), true);
})();
)js";

}  // namespace quenlow::shell

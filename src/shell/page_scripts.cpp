/*
 * Holds the two scripts injected into the top frame: the page's request bridge for the main world
 * and the drag region for the bridge world. The bridge script queues each serialised request until
 * the turn ends. Flush then numbers each message and keeps it in a map until the host's reply
 * settles it by that number. Two selects on database "a" and an execute on "b" made in one turn
 * leave as two messages: "[s1,s2]" under one id, then the execute alone under the next. A message
 * that cannot be sent rejects every request it carries as unavailable.
 */
#include "shell/page_scripts.h"

namespace quenlow::shell {

// The page script hands each request's text to the page process's entry to
// the host, __quenlowHost(text, deliver), which the application's top-level
// document alone gets (web_process/bridge_extension.cpp); strings are the
// cheapest thing to carry. The text is one request, or a list of SQL
// statements for one database that the page sent in the same turn
// (pipelined work: the database's thread runs them in that order anyway, and
// one message carries them all). `deliver` gets "1<the host's JSON text>" or
// "0<the JSON text of {kind, message}>"; for a list the host's text lists each
// statement's answer in order, [1, reply] or [0, {kind, message}]. A request
// rejects with an Error whose message is the host's message and whose `kind`
// is the host's kind.

const char* const k_page_bridge_script = R"js((() => {
  "use strict";
  // Taken before any of the page's own scripts runs, and the name removed.
  const host = typeof window.__quenlowHost === "function" ? window.__quenlowHost : null;
  delete window.__quenlowHost;
  const pending = new Map();
  let nextId = 1;
  const text = (error) => (error && error.message ? error.message : String(error));
  // The host's {kind, message} as the Error a request rejects with. A text
  // that is not one (the page process's own word that the host did not
  // answer) is a failure of that kind.
  const failure = (kind, message) => Object.assign(new Error(message), { kind });
  const hostError = (answer) => {
    const known = answer && typeof answer === "object" && typeof answer.message === "string";
    return failure(known && typeof answer.kind === "string" ? answer.kind : "failed", known ? answer.message : String(answer));
  };
  const readFailure = (reply) => {
    try {
      return hostError(JSON.parse(reply));
    } catch {
      return hostError(reply);
    }
  };

  // Bytes cross as Base64 in {"$bytes": ...}; the host's replies are the JSON
  // text of [hasBytes, value], which keeps the order of a row's columns.
  const toBase64 = typeof Uint8Array.prototype.toBase64 === "function"
    ? (bytes) => bytes.toBase64()
    : (bytes) => {
        let binary = "";
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(binary);
      };
  const fromBase64 = typeof Uint8Array.fromBase64 === "function"
    ? (encoded) => Uint8Array.fromBase64(encoded)
    : (encoded) => {
        const binary = atob(encoded);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
        return bytes;
      };
  const untag = (value) => {
    if (Array.isArray(value)) {
      for (let i = 0; i < value.length; i++) value[i] = untag(value[i]);
    } else if (value && typeof value === "object") {
      const keys = Object.keys(value);
      if (keys.length === 1 && keys[0] === "$bytes" && typeof value.$bytes === "string") return fromBase64(value.$bytes);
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

  // A reply of bare bytes (a file, a body chunk) is read without parsing its
  // text as JSON, which costs far more than the Base64 itself.
  const BARE_BYTES = '[true,{"$bytes":"';
  const readAnswer = (reply) => {
    if (reply.startsWith(BARE_BYTES) && reply.endsWith('"}]')) {
      const encoded = reply.slice(BARE_BYTES.length, -3);
      // [false, ...]: nothing is left to untag.
      if (encoded.indexOf('"') === -1) return [false, fromBase64(encoded)];
    }
    return JSON.parse(reply);
  };
  const deliver = (entry, answer) => {
    const [hasBytes, value] = answer;
    try {
      entry.resolve(hasBytes ? untag(value) : value);
    } catch (error) {
      entry.reject(failure("failed", "bridge reply cannot be read: " + text(error)));
    }
  };
  const rejectAll = (entry, error) => {
    if (!entry.batch) entry.reject(error);
    else for (const one of entry.batch) one.reject(error);
  };
  const settle = (key, reply) => {
    const entry = pending.get(key);
    if (!entry) return;
    pending.delete(key);
    if (reply[0] !== "1") {
      rejectAll(entry, readFailure(reply.slice(1)));
      return;
    }
    let answer;
    try {
      answer = readAnswer(reply.slice(1));
    } catch (error) {
      rejectAll(entry, failure("failed", "bridge reply cannot be read: " + text(error)));
      return;
    }
    if (!entry.batch) {
      deliver(entry, answer);
      return;
    }
    entry.batch.forEach((one, i) => {
      const [ok, value] = answer[i] || [0, "bridge reply cannot be read: an answer is missing"];
      if (ok === 1) deliver(one, value);
      else one.reject(hostError(value));
    });
  };
  // Requests wait for the end of the current turn, then go out in the order
  // made; consecutive SQL statements for one database go as one message, at
  // most BATCH_LIMIT to a message so that a window of statements in flight
  // spans several messages and its first answers return while the rest run.
  const BATCH_LIMIT = 64;
  const outbox = [];
  const lane = (request) => {
    const cmd = request && request.cmd;
    if (cmd !== "plugin:sql|execute" && cmd !== "plugin:sql|select") return null;
    return request.args && typeof request.args.db === "string" ? request.args.db : null;
  };
  const dispatch = (key, message) => {
    if (!host) return false;
    host(message, (reply) => settle(key, reply));
    return true;
  };
  const send = (key, entry, message, group) => {
    pending.set(key, entry);
    if (!dispatch(key, message) && pending.delete(key)) {
      for (const item of group) item.reject(failure("unavailable", "bridge request cannot be sent: the bridge is not available"));
    }
  };
  const flush = () => {
    if (outbox.length === 1) {
      const item = outbox.pop();
      send(nextId++, item, item.message, [item]);
      return;
    }
    const items = outbox.splice(0);
    for (let at = 0; at < items.length; ) {
      let end = at + 1;
      if (items[at].lane !== null) {
        while (end < items.length && end - at < BATCH_LIMIT && items[end].lane === items[at].lane) end++;
      }
      const group = items.slice(at, end);
      at = end;
      if (group.length === 1) send(nextId++, group[0], group[0].message, group);
      else send(nextId++, { batch: group }, "[" + group.map((item) => item.message).join(",") + "]", group);
    }
  };

  const bridge = Object.freeze({
    postMessage(request) {
      return new Promise((resolve, reject) => {
        let message;
        try {
          message = JSON.stringify(outgoing(request)) ?? "null";
        } catch (error) {
          reject(failure("invalid", "bridge request cannot be sent: " + text(error)));
          return;
        }
        if (outbox.push({ message, lane: lane(request), resolve, reject }) === 1) queueMicrotask(flush);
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

// Every window command names the window "main", and a failed one is only logged to the console.
// The listeners run in the capture phase. A press on a drag region has its default prevented, even
// a synthetic one whose detail is 0, which then does nothing more. By detail, presses 1 and 3 arm
// a move and presses 2 and 4 toggle maximise. Any new press or release disarms, and a motion
// without the primary button held disarms without moving.
const char* const k_relay_script = R"js((() => {
  "use strict";
  const handler = window.webkit.messageHandlers.bridge;
  const text = (error) => (error && error.message ? error.message : String(error));

  const windowCommand = (cmd) => {
    handler.postMessage(JSON.stringify({ cmd, args: { label: "main" }, headers: {} })).catch((error) => {
      console.error("[window] " + cmd + " failed: " + text(error));
    });
  };
  // The move starts with the first motion of the held button rather than the
  // press itself: the window manager takes the pointer once a move begins,
  // and a plain double press must still reach the page whole.
  // The engine keeps counting presses at one spot for a while after a double
  // press, so a second double press soon after the first arrives as the third
  // and fourth: every second press of a run toggles, as on a native title bar.
  let armed = false;
  document.addEventListener(
    "mousedown",
    (event) => {
      armed = false;
      if (event.button !== 0 || !(event.target instanceof Element)) return;
      const mark = event.target.getAttribute("data-drag-region");
      if (mark === null || mark === "false") return;
      event.preventDefault();
      if (event.detail === 0) return;
      if (event.detail % 2 === 0) windowCommand("plugin:window|internal_toggle_maximize");
      else armed = true;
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

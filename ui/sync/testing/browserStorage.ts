// What the in-page file system needs of a browser, for tests under Node:
// IndexedDB (an in-memory implementation) and the web view's lock manager
// (`navigator.locks`, which Node 20 lacks), here exclusive locks by name with
// the options the file system uses: ifAvailable, signal and steal.
import "fake-indexeddb/auto";

interface LockOptions {
  ifAvailable?: boolean;
  signal?: AbortSignal;
  steal?: boolean;
}
type Callback = (lock: { name: string } | null) => unknown;

// The lock held under each name (released when its callback's promise settles).
const held = new Map<string, object>();
const waiting = new Map<string, (() => void)[]>();

function grant(name: string, callback: Callback): Promise<unknown> {
  const lock = { name };
  held.set(name, lock);
  const result = Promise.resolve(callback(lock));
  const release = () => {
    if (held.get(name) !== lock) return;
    held.delete(name);
    waiting.get(name)?.shift()?.();
  };
  result.then(release, release);
  return result;
}

const locks = {
  request(name: string, options: LockOptions | Callback, maybeCallback?: Callback): Promise<unknown> {
    const callback = (typeof options === "function" ? options : maybeCallback) as Callback;
    const opts = typeof options === "function" ? {} : options;
    if (opts.steal || !held.has(name)) return grant(name, callback);
    if (opts.ifAvailable) return Promise.resolve(callback(null));
    return new Promise((resolve, reject) => {
      const queue = waiting.get(name) ?? [];
      const turn = () => resolve(grant(name, callback));
      queue.push(turn);
      waiting.set(name, queue);
      opts.signal?.addEventListener("abort", () => {
        const at = queue.indexOf(turn);
        if (at >= 0) queue.splice(at, 1);
        reject(new DOMException("aborted", "AbortError"));
      });
    });
  },
};

if (!("navigator" in globalThis)) Object.assign(globalThis, { navigator: {} });
const nav = globalThis.navigator as { locks?: unknown };
if (!nav.locks) Object.defineProperty(nav, "locks", { value: locks, configurable: true });

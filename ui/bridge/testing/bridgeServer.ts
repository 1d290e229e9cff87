// The page's tests talk to the real host bridge: this starts the headless
// bridge server (build/quenlow-bridge) with a private home folder and installs
// it as the bridge transport.
import { spawn } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { setTransport, type BridgeRequest } from "../transport";

export interface DesktopEvents {
  messages: { title: string; message: string; kind: string }[];
  opened: string[];
  dialogs: Record<string, unknown>[];
  exits: number[];
  restarts: number;
  window: string[];
}

export interface BridgeServer {
  // The private home; the server's XDG folders are below it: the
  // application-data folder is `${home}/data/com.quenlow.app`, the documents
  // folder `${home}/home/Documents`.
  home: string;
  // Sends a request as another window or origin would, to see the gate refuse.
  invokeAs<T>(from: { window?: string; origin?: string }, request: BridgeRequest): Promise<T>;
  // What the stand-in desktop recorded: message boxes, opened links, exits ...
  desktopEvents(): Promise<DesktopEvents>;
  // Ends the server at once with SIGKILL, as a crash would; its home stays.
  kill(): Promise<void>;
  stop(): Promise<void>;
}

// Resolved from this file's own path rather than with `new URL(..., import.meta.url)`,
// which the page's bundler rewrites into an asset address under a DOM test environment.
const serverPath = join(dirname(fileURLToPath(import.meta.url)), "../../../build/quenlow-bridge");

interface Pending {
  resolve(value: unknown): void;
  reject(error: Error): void;
}

type Reply = { id: number; ok: true; value: unknown } | { id: number; ok: false; error: { kind: string; message: string } };

function toBase64(bytes: Uint8Array): string {
  return Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength).toString("base64");
}

// Bytes travel as {"$bytes": Base64} inside JSON text, both ways.
function encodeBytes(value: unknown): unknown {
  if (value instanceof Uint8Array) return { $bytes: toBase64(value) };
  if (Array.isArray(value)) return value.map(encodeBytes);
  if (value && typeof value === "object") {
    return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, encodeBytes(item)]));
  }
  return value;
}

function decodeBytes(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(decodeBytes);
  if (value && typeof value === "object") {
    const entries = Object.entries(value);
    if (entries.length === 1 && entries[0][0] === "$bytes" && typeof entries[0][1] === "string") {
      return new Uint8Array(Buffer.from(entries[0][1], "base64"));
    }
    return Object.fromEntries(entries.map(([key, item]) => [key, decodeBytes(item)]));
  }
  return value;
}

// A server over a fresh private home, or over `options.home` when a test needs
// a home another process used before (the caller removes that one).
// `options.args` go to the server after its home (the updater's tests name
// their own update-signing key with --update-public-key).
// `options.fileSizeLimitKiB` caps every file the server writes, as a full disk
// would: a write past it fails (the signal that would end the server is ignored).
export async function startBridgeServer(
  options: { home?: string; args?: string[]; fileSizeLimitKiB?: number } = {},
): Promise<BridgeServer> {
  const ownHome = options.home === undefined;
  const home = options.home ?? (await mkdtemp(join(tmpdir(), "quenlow-bridge-")));
  const args = ["--home", home, ...(options.args ?? [])];
  const stdio = ["pipe", "pipe", "pipe"] as const;
  const child =
    options.fileSizeLimitKiB === undefined
      ? spawn(serverPath, args, { stdio: [...stdio] })
      : spawn("bash", ["-c", `trap '' XFSZ; ulimit -f ${Math.floor(options.fileSizeLimitKiB)}; exec "$0" "$@"`, serverPath, ...args], {
          stdio: [...stdio],
        });
  const pending = new Map<number, Pending>();
  let nextId = 1;
  let stderr = "";
  let exited: Error | null = null;

  child.stderr.setEncoding("utf8");
  child.stderr.on("data", (chunk: string) => {
    stderr = (stderr + chunk).slice(-4000);
  });
  createInterface({ input: child.stdout }).on("line", (line) => {
    const reply = JSON.parse(line) as Reply;
    const waiter = pending.get(reply.id);
    if (!waiter) return;
    pending.delete(reply.id);
    if (reply.ok) waiter.resolve(decodeBytes(reply.value));
    // As the program's page script does: an Error with the host's kind, which
    // invoke turns into the BridgeError.
    else waiter.reject(Object.assign(new Error(reply.error.message), { kind: reply.error.kind }));
  });
  const failAll = (error: Error) => {
    exited = error;
    for (const waiter of pending.values()) waiter.reject(error);
    pending.clear();
  };
  child.on("error", (error) => failAll(new Error(`bridge server failed to start (${serverPath}): ${error.message}`)));
  child.on("exit", (code) => failAll(new Error(`bridge server exited with ${code}: ${stderr}`)));

  const send = (message: Record<string, unknown>): Promise<unknown> => {
    if (exited) return Promise.reject(exited);
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      child.stdin.write(JSON.stringify({ id, ...message }) + "\n");
    });
  };
  const line = (request: BridgeRequest) => ({
    cmd: request.cmd,
    args: encodeBytes(request.args),
    ...(request.headers && { headers: request.headers }),
    ...(request.body && { body: toBase64(request.body) }),
  });

  setTransport((request) => send(line(request)));
  // The server has made its folders once it answers: tests may then change them.
  await send({ server: "events" });

  return {
    home,
    invokeAs: <T>(from: { window?: string; origin?: string }, request: BridgeRequest) =>
      send({ ...line(request), ...from }) as Promise<T>,
    desktopEvents: () => send({ server: "events" }) as Promise<DesktopEvents>,
    async kill() {
      if (exited) return;
      const done = new Promise((resolve) => child.once("exit", resolve));
      // Requests from now on fail at once instead of writing into a closing pipe.
      failAll(new Error("bridge server was killed"));
      child.stdin.on("error", () => {});
      child.kill("SIGKILL");
      await done;
    },
    async stop() {
      setTransport(undefined);
      if (!exited) {
        const done = new Promise((resolve) => child.once("exit", resolve));
        child.stdin.end();
        await done;
      }
      if (ownHome) await rm(home, { recursive: true, force: true });
    },
  };
}

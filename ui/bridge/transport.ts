// How a bridge request reaches the host. The web view's transport is chosen
// at start when the page runs inside the program; tests install the headless
// bridge server's transport instead (testing/bridgeServer.ts).

export interface BridgeRequest {
  cmd: string;
  args: Record<string, unknown>;
  headers?: Record<string, string>;
  body?: Uint8Array;
}

// Resolves with the command's value, rejects with the host's error text.
export type Transport = (request: BridgeRequest) => Promise<unknown>;

interface ScriptMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface HostWindow {
  webkit?: { messageHandlers?: { bridge?: ScriptMessageHandler } };
}

function hostHandler(): ScriptMessageHandler | undefined {
  if (typeof window === "undefined") return undefined;
  return (window as unknown as HostWindow).webkit?.messageHandlers?.bridge;
}

// The program's script message handler answers each message with a reply.
function webViewTransport(handler: ScriptMessageHandler): Transport {
  return (request) => handler.postMessage(request);
}

let installed: Transport | null | undefined;

// True when the page runs inside the program (or a test transport is in place).
export function hasHostBridge(): boolean {
  return currentTransport() !== null;
}

export function currentTransport(): Transport | null {
  if (installed === undefined) {
    const handler = hostHandler();
    installed = handler ? webViewTransport(handler) : null;
  }
  return installed;
}

// Replaces the transport; `undefined` goes back to choosing at the next call.
export function setTransport(transport: Transport | null | undefined): void {
  installed = transport;
}

// How a bridge command failed, as the host tells failures apart: refused (an
// access, path or permission check said no), invalid (the arguments were
// wrong), failed (the work was tried and failed: SQLite, the disk, the
// network), unavailable (the facility is not there on this machine).
export const BRIDGE_ERROR_KINDS = ["refused", "invalid", "failed", "unavailable"] as const;
export type BridgeErrorKind = (typeof BRIDGE_ERROR_KINDS)[number];

// The error every bridge command rejects with: the host's kind, and its
// message, which names the command ("plugin:sql|execute: ...") or is the
// permission set's own refusal text ("forbidden path: ...").
export class BridgeError extends Error {
  readonly kind: BridgeErrorKind;

  constructor(kind: BridgeErrorKind, message: string) {
    super(message);
    this.name = "BridgeError";
    this.kind = kind;
  }
}

function isKind(value: unknown): value is BridgeErrorKind {
  return typeof value === "string" && (BRIDGE_ERROR_KINDS as readonly string[]).includes(value);
}

// What a transport rejected with, as a BridgeError: the host's {kind, message}
// as it came, anything else (a transport that broke, a stand-in's own error)
// as a failure with its text.
export function toBridgeError(failure: unknown): BridgeError {
  if (failure instanceof BridgeError) return failure;
  if (failure && typeof failure === "object") {
    const { kind, message } = failure as { kind?: unknown; message?: unknown };
    if (typeof message === "string") return new BridgeError(isKind(kind) ? kind : "failed", message);
  }
  return new BridgeError("failed", typeof failure === "string" ? failure : String(failure));
}

// Whether `failure` is the host's refusal (a path outside the program's
// folders, a command or address it may not use).
export function isRefusal(failure: unknown): boolean {
  return failure instanceof BridgeError && failure.kind === "refused";
}

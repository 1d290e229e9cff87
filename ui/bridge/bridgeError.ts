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
  // The command key the error came from, when it is known.
  readonly command: string | undefined;

  constructor(kind: BridgeErrorKind, message: string, command?: string) {
    super(message);
    this.name = "BridgeError";
    this.kind = kind;
    this.command = command;
  }

  // What went wrong without the command key in front, for a sentence that
  // names the work in the student's words instead.
  get reason(): string {
    const named = this.command ? `${this.command}: ` : undefined;
    return named && this.message.startsWith(named) ? this.message.slice(named.length) : this.message;
  }
}

function isKind(value: unknown): value is BridgeErrorKind {
  return typeof value === "string" && (BRIDGE_ERROR_KINDS as readonly string[]).includes(value);
}

// What a transport rejected with for the command `command`, as a BridgeError:
// the host's {kind, message} as it came, anything else (a transport that
// broke, a stand-in's own error) as a failure with its text.
export function toBridgeError(failure: unknown, command?: string): BridgeError {
  if (failure instanceof BridgeError) return failure;
  if (failure && typeof failure === "object") {
    const { kind, message } = failure as { kind?: unknown; message?: unknown };
    if (typeof message === "string") return new BridgeError(isKind(kind) ? kind : "failed", message, command);
  }
  return new BridgeError("failed", typeof failure === "string" ? failure : String(failure), command);
}

// Whether `failure` is the host's refusal (a path outside the program's
// folders, a command or address it may not use).
export function isRefusal(failure: unknown): boolean {
  return failure instanceof BridgeError && failure.kind === "refused";
}

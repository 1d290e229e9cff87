import { BridgeError, toBridgeError } from "./bridgeError";
import { currentTransport } from "./transport";

export interface InvokeOptions {
  headers?: Record<string, string>;
  body?: Uint8Array;
}

// Calls one bridge command. The promise rejects with a BridgeError: the host's
// kind and its message (a refusal, the database's message, ...), unchanged.
export async function invoke<T>(
  cmd: string,
  args: Record<string, unknown> = {},
  options: InvokeOptions = {},
): Promise<T> {
  const transport = currentTransport();
  if (!transport) throw new BridgeError("unavailable", `${cmd}: no host bridge`, cmd);
  const request = { cmd, args, ...(options.headers && { headers: options.headers }), ...(options.body && { body: options.body }) };
  try {
    return (await transport(request)) as T;
  } catch (error) {
    throw toBridgeError(error, cmd);
  }
}

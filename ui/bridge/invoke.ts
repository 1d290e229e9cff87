import { errorText } from "./errorText";
import { currentTransport } from "./transport";

export interface InvokeOptions {
  headers?: Record<string, string>;
  body?: Uint8Array;
}

// Calls one bridge command. The promise rejects with an Error whose message is
// the host's own text (a refusal, the database's message, ...), unchanged.
export async function invoke<T>(
  cmd: string,
  args: Record<string, unknown> = {},
  options: InvokeOptions = {},
): Promise<T> {
  const transport = currentTransport();
  if (!transport) throw new Error(`no host bridge for ${cmd}`);
  const request = { cmd, args, ...(options.headers && { headers: options.headers }), ...(options.body && { body: options.body }) };
  try {
    return (await transport(request)) as T;
  } catch (error) {
    throw new Error(errorText(error));
  }
}

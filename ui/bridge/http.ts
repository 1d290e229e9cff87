// A small fetch-like client over the host's http commands, for the git
// transport and the updater. Requests go out through the host (system proxy,
// cookies, TLS against the system's trust store); only https URLs are
// admitted, on the first request and on every redirect.
//
// The protocol, and which id each command takes:
//   plugin:http|fetch {clientConfig: {method, url, headers: [[name, value], ...], data: [byte, ...] | null, maxBodyBytes?}}
//     -> the request id. With `data` null, the request's raw body (if any) is
//     the request body: this helper sends bodies that way, as bytes, so that
//     a large upload is not inflated into a list of numbers.
//   plugin:http|fetch_send {rid: request id}
//     -> {status, statusText, url (after redirects), headers: [[name, value], ...], rid: the response id}
//   plugin:http|fetch_read_body {rid: response id}
//     -> the next bytes of the body followed by one flag byte: 0 more follows, 1 the body has ended
//   plugin:http|fetch_cancel {rid: request id or response id}: stops the whole transfer
//   plugin:http|fetch_cancel_body {rid: response id}: stops the body
// With `maxBodyBytes`, a body announced as larger fails fetch_send, and one
// that turns out larger fails the read that passes the bound; either way the
// host stops the transfer at once (see isBodyTooLarge).
// Cancelling something that has already ended is not an error. A body that
// the page stops reading without cancelling is freed by the host after two
// minutes without reads.
import { invoke } from "./invoke";

export type HeaderList = [string, string][];

export interface HttpRequest {
  url: string;
  method?: string;
  headers?: HeaderList | Record<string, string>;
  body?: Uint8Array | null;
  signal?: AbortSignal;
  /** The most body bytes accepted; the host stops a larger response at once. */
  maxBodyBytes?: number;
}

// `total` is the Content-Length, or 0 when the response does not give one.
export interface HttpProgress {
  loaded: number;
  total: number;
}

export interface HttpResponse {
  status: number;
  statusText: string;
  url: string;
  headers: HeaderList;
  // The value of a header (names compare without regard to case; repeated
  // headers are joined with ", "), or null.
  header(name: string): string | null;
  // Every header under its lower-case name, repeated ones joined.
  headerMap(): Record<string, string>;
  // The Content-Length as a positive number, or null.
  contentLength(): number | null;
  // The next chunk of the body, or null once it has ended.
  read(): Promise<Uint8Array | null>;
  chunks(onProgress?: (progress: HttpProgress) => void): AsyncGenerator<Uint8Array>;
  bytes(onProgress?: (progress: HttpProgress) => void): Promise<Uint8Array>;
  text(): Promise<string>;
  // Stops the body; later reads fail with HttpCancelledError.
  cancel(): Promise<void>;
}

/** Whether the host refused a response for passing the request's `maxBodyBytes`. */
export function isBodyTooLarge(error: unknown): boolean {
  return error instanceof Error && /is larger than the \d+ bytes allowed$/.test(error.message);
}

// The caller's signal stopped the request; `name` is "AbortError" as with fetch.
export class HttpCancelledError extends Error {
  constructor() {
    super("request cancelled");
    this.name = "AbortError";
  }
}

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: HeaderList;
  rid: number;
}

function headerList(headers: HttpRequest["headers"]): HeaderList {
  if (!headers) return [];
  return Array.isArray(headers) ? headers : Object.entries(headers);
}

function asBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (Array.isArray(value)) return Uint8Array.from(value as number[]);
  throw new Error("plugin:http|fetch_read_body: the body did not arrive as bytes");
}

/** The chunks as one buffer of `length` bytes. */
export function joinChunks(chunks: readonly Uint8Array[], length: number): Uint8Array<ArrayBuffer> {
  const whole = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}

class BridgeResponse implements HttpResponse {
  readonly status: number;
  readonly statusText: string;
  readonly url: string;
  readonly headers: HeaderList;
  private ended = false;
  private cancelled = false;

  constructor(
    head: ResponseHead,
    private readonly responseId: number,
    private readonly signal: AbortSignal | undefined,
    private readonly onDone: () => void,
  ) {
    this.status = head.status;
    this.statusText = head.statusText;
    this.url = head.url;
    this.headers = head.headers;
  }

  header(name: string): string | null {
    const wanted = name.toLowerCase();
    const values = this.headers.filter(([key]) => key.toLowerCase() === wanted).map(([, value]) => value);
    return values.length ? values.join(", ") : null;
  }

  headerMap(): Record<string, string> {
    const map: Record<string, string> = {};
    for (const [key, value] of this.headers) {
      const name = key.toLowerCase();
      map[name] = name in map ? `${map[name]}, ${value}` : value;
    }
    return map;
  }

  contentLength(): number | null {
    const length = Number(this.header("content-length") ?? NaN);
    return Number.isFinite(length) && length > 0 ? length : null;
  }

  async read(): Promise<Uint8Array | null> {
    if (this.ended) return null;
    if (this.cancelled || this.signal?.aborted) throw new HttpCancelledError();
    let answer: Uint8Array;
    try {
      answer = asBytes(await invoke<unknown>("plugin:http|fetch_read_body", { rid: this.responseId }));
    } catch (error) {
      if (this.cancelled || this.signal?.aborted) throw new HttpCancelledError();
      throw error;
    }
    if (answer.length === 0) throw new Error("plugin:http|fetch_read_body: an answer without its flag byte");
    if (answer[answer.length - 1] === 1) {
      this.ended = true;
      this.onDone();
      return null;
    }
    return answer.subarray(0, answer.length - 1);
  }

  async *chunks(onProgress?: (progress: HttpProgress) => void): AsyncGenerator<Uint8Array> {
    const total = this.contentLength() ?? 0;
    let loaded = 0;
    for (let chunk = await this.read(); chunk; chunk = await this.read()) {
      loaded += chunk.length;
      onProgress?.({ loaded, total });
      yield chunk;
    }
  }

  async bytes(onProgress?: (progress: HttpProgress) => void): Promise<Uint8Array> {
    const chunks: Uint8Array[] = [];
    let length = 0;
    for await (const chunk of this.chunks(onProgress)) {
      chunks.push(chunk);
      length += chunk.length;
    }
    return joinChunks(chunks, length);
  }

  async text(): Promise<string> {
    return new TextDecoder().decode(await this.bytes());
  }

  async cancel(): Promise<void> {
    if (this.ended || this.cancelled) return;
    this.cancelled = true;
    this.onDone();
    await invoke("plugin:http|fetch_cancel_body", { rid: this.responseId });
  }
}

// Sends a request and resolves with the response head once it has arrived;
// the body is then read from the response. An HTTP error status is a
// response, not a failure. Rejects with the host's text (a URL outside the
// scope, a TLS or connection failure, a timeout), or with HttpCancelledError
// when `signal` fires.
export async function httpRequest(request: HttpRequest): Promise<HttpResponse> {
  const { signal } = request;
  if (signal?.aborted) throw new HttpCancelledError();
  const body = request.body && request.body.length > 0 ? request.body : undefined;
  const requestId = await invoke<number>(
    "plugin:http|fetch",
    {
      clientConfig: {
        method: request.method ?? "GET",
        url: request.url,
        headers: headerList(request.headers),
        data: null,
        ...(request.maxBodyBytes !== undefined && { maxBodyBytes: request.maxBodyBytes }),
      },
    },
    body ? { body } : {},
  );
  let response: BridgeResponse | null = null;
  const onAbort = () => {
    void invoke("plugin:http|fetch_cancel", { rid: requestId }).catch(() => undefined);
    if (response) void response.cancel().catch(() => undefined);
  };
  const detach = () => signal?.removeEventListener("abort", onAbort);
  signal?.addEventListener("abort", onAbort, { once: true });
  if (signal?.aborted) onAbort();
  try {
    const head = await invoke<ResponseHead>("plugin:http|fetch_send", { rid: requestId });
    response = new BridgeResponse(head, head.rid, signal, detach);
    return response;
  } catch (error) {
    detach();
    if (signal?.aborted) throw new HttpCancelledError();
    throw error;
  }
}

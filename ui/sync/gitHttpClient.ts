// The git client's HTTP transport: requests go through the host's HTTP
// client; only when that raises (the host refuses the address, the connection
// fails) the web view's own fetch is tried. An HTTP error status is an answer,
// handed to the git client as it is.
import type { GitHttpRequest, GitHttpResponse, HttpClient } from "isomorphic-git";
import { httpRequest, joinChunks } from "../bridge/http";

async function collect(body: GitHttpRequest["body"]): Promise<Uint8Array<ArrayBuffer> | null> {
  if (!body) return null;
  const chunks: Uint8Array[] = [];
  let length = 0;
  for await (const chunk of body) {
    chunks.push(chunk);
    length += chunk.length;
  }
  return length === 0 ? null : joinChunks(chunks, length);
}

async function* once(bytes: Uint8Array): AsyncIterableIterator<Uint8Array> {
  if (bytes.length > 0) yield bytes;
}

async function throughWebView(request: GitHttpRequest, body: Uint8Array<ArrayBuffer> | null): Promise<GitHttpResponse> {
  const response = await fetch(request.url, {
    method: request.method ?? "GET",
    headers: request.headers,
    body: body ?? undefined,
  });
  const headers: Record<string, string> = {};
  response.headers.forEach((value, name) => {
    headers[name.toLowerCase()] = value;
  });
  return {
    url: response.url || request.url,
    method: request.method ?? "GET",
    headers,
    body: once(new Uint8Array(await response.arrayBuffer())),
    statusCode: response.status,
    statusMessage: response.statusText,
  };
}

export const gitHttpClient: HttpClient = {
  async request(request) {
    const body = await collect(request.body);
    const method = request.method ?? "GET";
    let response;
    try {
      response = await httpRequest({ url: request.url, method, headers: request.headers ?? {}, body });
    } catch {
      return throughWebView(request, body);
    }
    return {
      url: response.url || request.url,
      method,
      headers: response.headerMap(),
      body: response.chunks(),
      statusCode: response.status,
      statusMessage: response.statusText,
    };
  },
};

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

const ADVERTISEMENT = "/info/refs?service=git-upload-pack";
const FLUSH = "0000";

// The packet lines of a reference advertisement: payloads, and null for a flush.
function packetLines(bytes: Uint8Array): (Uint8Array | null)[] | null {
  const lines: (Uint8Array | null)[] = [];
  const ascii = new TextDecoder("latin1");
  for (let at = 0; at < bytes.length; ) {
    const length = Number.parseInt(ascii.decode(bytes.subarray(at, at + 4)), 16);
    if (!Number.isInteger(length) || (length > 0 && length < 4) || at + Math.max(length, 4) > bytes.length) return null;
    lines.push(length === 0 ? null : bytes.subarray(at + 4, at + length));
    at += length === 0 ? 4 : length;
  }
  return lines;
}

function packetBytes(lines: readonly (Uint8Array | null)[]): Uint8Array<ArrayBuffer> {
  const encoder = new TextEncoder();
  const parts = lines.map((line) => (line === null ? encoder.encode(FLUSH) : [encoder.encode((line.length + 4).toString(16).padStart(4, "0")), line]));
  const chunks = parts.flat();
  return joinChunks(chunks, chunks.reduce((sum, chunk) => sum + chunk.length, 0));
}

/**
 * The advertisement with `branch` named as the server's HEAD, when it names
 * no HEAD at all (the server's HEAD names a branch that does not exist);
 * otherwise unchanged.
 */
export function withBranchAsHead(bytes: Uint8Array, branch: string): Uint8Array {
  const lines = packetLines(bytes);
  if (!lines) return bytes;
  // The first line after the service line and its flush carries the capabilities.
  const first = lines.findIndex((line, index) => line !== null && index > 0 && lines[index - 1] === null);
  if (first < 0) return bytes;
  const text = new TextDecoder().decode(lines[first] as Uint8Array);
  const nul = text.indexOf("\0");
  if (nul < 0 || text.slice(41, nul) === "HEAD" || text.includes("symref=HEAD:") || text.slice(41, nul) === "capabilities^{}") return bytes;
  const capabilities = text.slice(nul + 1).replace(/\n$/, "");
  const line = `${text.slice(0, nul)}\0${capabilities} symref=HEAD:refs/heads/${branch}\n`;
  return packetBytes(lines.map((item, index) => (index === first ? new TextEncoder().encode(line) : item)));
}

/**
 * The transport for fetching `branch`. The git client resolves the server's
 * HEAD on every fetch and fails when the server advertises none, which is
 * what a server does whose HEAD names a branch not made yet (a plain
 * `git init --bare` names "master" while the student syncs "main"): the
 * fetched branch then stands in for it.
 */
export function branchFetchClient(branch: string): HttpClient {
  return {
    async request(request) {
      const response = await gitHttpClient.request(request);
      if (!request.url.endsWith(ADVERTISEMENT) || response.statusCode !== 200) return response;
      const bytes = (await collect(response.body)) ?? new Uint8Array();
      return { ...response, body: once(withBranchAsHead(bytes, branch)) };
    },
  };
}

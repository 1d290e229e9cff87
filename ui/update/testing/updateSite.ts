// A local HTTPS update site on 127.0.0.1 for the updater's tests, with the
// throw-away certificate authority of the HTTP client's tests, and a
// throw-away update-signing key: the headless bridge server started through
// this helper trusts that key instead of the build's.
import { generateKeyPairSync, sign, type KeyObject } from "node:crypto";
import { readFileSync } from "node:fs";
import { createServer, type Server } from "node:https";
import type { AddressInfo } from "node:net";
import { dirname, join } from "node:path";
import type { IncomingMessage, ServerResponse } from "node:http";
import { afterAll, beforeAll, beforeEach } from "vitest";
import { startHttpsFixture, type HttpsFixture } from "../../../tests/fixtures/httpsFixture";
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";

export type Route = (request: IncomingMessage, response: ServerResponse) => void;

export interface UpdateSite {
  /** The site's base URL: https://127.0.0.1:port/updates */
  site: string;
  bridge: BridgeServer;
  routes: Map<string, Route>;
  /** Base64 of the site key's detached signature over `bytes`. */
  sign(bytes: Uint8Array): string;
  requests: string[];
  stop(): Promise<void>;
}

export async function startUpdateSite(): Promise<UpdateSite> {
  const fixture: HttpsFixture = await startHttpsFixture();
  const certs = dirname(fixture.caFile);
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const rawPublic = (publicKey as KeyObject).export({ format: "der", type: "spki" }).subarray(-32);
  const bridge = await startBridgeServer({ args: ["--update-public-key", Buffer.from(rawPublic).toString("base64")] });
  const routes = new Map<string, Route>();
  const requests: string[] = [];
  const server: Server = createServer(
    { cert: readFileSync(join(certs, "server.pem")), key: readFileSync(join(certs, "server.key")) },
    (request, response) => {
      requests.push(request.url ?? "");
      const route = routes.get(request.url ?? "");
      if (route) route(request, response);
      else response.writeHead(404).end();
    },
  );
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as AddressInfo;
  return {
    site: `https://127.0.0.1:${port}/updates`,
    bridge,
    routes,
    requests,
    sign: (bytes) => sign(null, bytes, privateKey).toString("base64"),
    async stop() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      await bridge.stop();
      fixture.stop();
    },
  };
}

export function jsonRoute(status: number, body: unknown): Route {
  return (_request, response) => {
    response.writeHead(status, { "Content-Type": "application/json" });
    response.end(typeof body === "string" ? body : JSON.stringify(body));
  };
}

/** Sends `bytes` in pieces, `gapMs` apart; with or without a Content-Length. */
export function bytesRoute(bytes: Uint8Array, { withLength = true, pieces = 1, gapMs = 0 } = {}): Route {
  return (_request, response) => {
    response.writeHead(200, {
      "Content-Type": "application/octet-stream",
      ...(withLength && { "Content-Length": String(bytes.length) }),
    });
    const size = Math.ceil(bytes.length / pieces);
    let at = 0;
    const next = () => {
      if (response.destroyed) return;
      if (at >= bytes.length) {
        response.end();
        return;
      }
      response.write(bytes.subarray(at, at + size));
      at += size;
      setTimeout(next, gapMs);
    };
    next();
  };
}

export interface FloodRoute {
  route: Route;
  /** The bytes written so far; a reader that stops early leaves it far below the total. */
  sent(): number;
  /** Resolves once the response has ended or its connection was closed. */
  closed: Promise<void>;
}

/**
 * Sends `total` filler bytes as fast as the reader takes them, with or
 * without announcing the length, without ever holding them all.
 */
export function floodRoute(total: number, { withLength = true } = {}): FloodRoute {
  let sent = 0;
  let markClosed = () => {};
  const closed = new Promise<void>((resolve) => (markClosed = resolve));
  const piece = Buffer.alloc(64 * 1024, 0x5a);
  const route: Route = (_request, response) => {
    response.on("close", markClosed);
    response.writeHead(200, {
      "Content-Type": "application/octet-stream",
      ...(withLength && { "Content-Length": String(total) }),
    });
    const pump = () => {
      while (sent < total && !response.destroyed) {
        const n = Math.min(piece.length, total - sent);
        sent += n;
        if (!response.write(n === piece.length ? piece : piece.subarray(0, n))) return void response.once("drain", pump);
      }
      if (!response.destroyed) response.end();
    };
    pump();
  };
  return { route, sent: () => sent, closed };
}

/**
 * One update site for a test file: started before its tests, stopped after
 * them; before each test its routes and requests and the page's local
 * storage are cleared. The returned object is filled in once it runs.
 */
export function setUpUpdateSite(): UpdateSite {
  const site = {} as UpdateSite;
  // Two servers and a key pair: slow to start on a loaded machine.
  beforeAll(async () => {
    Object.assign(site, await startUpdateSite());
  }, 30000);
  afterAll(async () => {
    await site.stop?.();
  });
  beforeEach(() => {
    site.routes.clear();
    site.requests.length = 0;
    localStorage.clear();
  });
  return site;
}

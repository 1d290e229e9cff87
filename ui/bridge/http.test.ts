import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { httpRequest, HttpCancelledError, type HttpProgress } from "./http";
import { startBridgeServer, type BridgeServer } from "./testing/bridgeServer";
import { startHttpsFixture, type HttpsFixture } from "../../tests/fixtures/httpsFixture";

let https: HttpsFixture;
let bridge: BridgeServer;

// Making the fixture's certificates can take well over 10 s on a busy machine.
beforeAll(async () => {
  https = await startHttpsFixture();
  bridge = await startBridgeServer();
}, 60_000);

afterAll(async () => {
  await bridge?.stop();
  https?.stop();
});

interface Echo {
  method: string;
  path: string;
  headers: Record<string, string>;
  body: string;
}

function patternHolds(bytes: Uint8Array): boolean {
  for (let i = 0; i < bytes.length; i += 997) if (bytes[i] !== i % 251) return false;
  return true;
}

describe("httpRequest through the host's http client", () => {
  it.each([
    ["pairs", [["X-Test", "pairs"], ["Accept", "application/json"]] as [string, string][]],
    ["a record", { "X-Test": "a record", Accept: "application/json" }],
  ])("sends headers given as %s and reads the answer's", async (_form, headers) => {
    const response = await httpRequest({ url: https.url("/echo?q=1"), headers });
    expect(response.status).toBe(200);
    expect(response.statusText).toBe("OK");
    expect(response.url).toBe(https.url("/echo?q=1"));
    expect(response.header("x-reply")).toBe("yes");
    expect(response.header("X-MULTI")).toBe("a, b");
    expect(response.headerMap()["content-type"]).toBe("application/json");
    const echo = JSON.parse(await response.text()) as Echo;
    expect(echo.method).toBe("GET");
    expect(echo.path).toBe("/echo?q=1");
    expect(echo.headers["x-test"]).toBe(Array.isArray(headers) ? "pairs" : "a record");
  });

  it("posts a byte body unchanged", async () => {
    const body = new Uint8Array([0, 1, 2, 255, 254, 10, 13, 0]);
    const response = await httpRequest({ url: https.url("/echo"), method: "POST", body });
    const echo = JSON.parse(await response.text()) as Echo;
    expect(echo.method).toBe("POST");
    expect(Array.from(Buffer.from(echo.body, "base64"))).toEqual(Array.from(body));
  });

  it("gives an HTTP error status as a response", async () => {
    const response = await httpRequest({ url: https.url("/status?code=404&text=Not%20Found") });
    expect([response.status, response.statusText]).toEqual([404, "Not Found"]);
    expect(await response.bytes()).toHaveLength(0);
  });

  it.each([
    ["with", "", 12_000_000],
    ["without", "&length=no", 0],
  ])("reads a large body %s Content-Length in chunks with progress", async (_with, query, total) => {
    const size = 12_000_000;
    const response = await httpRequest({ url: https.url(`/large?size=${size}${query}`) });
    expect(response.contentLength()).toBe(total || null);
    const progress: HttpProgress[] = [];
    const bytes = await response.bytes((p) => progress.push(p));
    expect(bytes.length).toBe(size);
    expect(patternHolds(bytes)).toBe(true);
    expect(progress.length).toBeGreaterThan(2);
    expect(progress.every((p) => p.total === total)).toBe(true);
    expect(progress.at(-1)?.loaded).toBe(size);
    expect(progress.map((p) => p.loaded)).toEqual([...progress.map((p) => p.loaded)].sort((a, b) => a - b));
  });

  it("reports the final URL of a redirect chain", async () => {
    const response = await httpRequest({ url: https.url("/redirect?n=2") });
    expect(response.url).toBe(https.url("/redirect?n=0"));
    expect(await response.text()).toBe("arrived");
  });

  it("refuses plain http, first or after a redirect, with the scope text", async () => {
    const plain = `http://127.0.0.1:${https.plain}/echo`;
    const refusal = { kind: "refused", message: `url not allowed on the configured scope: ${plain}` };
    await expect(httpRequest({ url: plain })).rejects.toMatchObject(refusal);
    await expect(httpRequest({ url: https.url("/to?url=http://127.0.0.1:PLAIN/echo") })).rejects.toMatchObject(refusal);
  });

  it("fails on a certificate nobody trusts", async () => {
    const url = `https://127.0.0.1:${https.untrusted}/echo`;
    await expect(httpRequest({ url })).rejects.toThrow(`request to ${url} failed: SSL certificate problem`);
  });

  it("cancels while waiting for the answer and in the middle of a body", async () => {
    const waiting = new AbortController();
    const pending = httpRequest({ url: https.url("/stall-head"), signal: waiting.signal });
    setTimeout(() => waiting.abort(), 100);
    await expect(pending).rejects.toBeInstanceOf(HttpCancelledError);

    const reading = new AbortController();
    const response = await httpRequest({ url: https.url("/large?size=100000000"), signal: reading.signal });
    let loaded = 0;
    const all = response.bytes((p) => {
      loaded = p.loaded;
      if (loaded > 2_000_000) reading.abort();
    });
    await expect(all).rejects.toMatchObject({ name: "AbortError" });
    expect(loaded).toBeLessThan(100_000_000);
    await expect(response.read()).rejects.toBeInstanceOf(HttpCancelledError);
  });

  it("stops a body on request", async () => {
    const response = await httpRequest({ url: https.url("/large?size=50000000") });
    expect(await response.read()).toBeInstanceOf(Uint8Array);
    await response.cancel();
    await expect(response.read()).rejects.toBeInstanceOf(HttpCancelledError);
  });
});

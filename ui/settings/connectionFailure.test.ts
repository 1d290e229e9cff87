import { createServer } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHttpsFixture, type HttpsFixture } from "../../tests/fixtures/httpsFixture";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { reasonUnreachable } from "./connectionFailure";

let https: HttpsFixture;
let bridge: BridgeServer;

beforeAll(async () => {
  // The fixture sets SSL_CERT_FILE first, so that the host trusts its authority.
  https = await startHttpsFixture();
  bridge = await startBridgeServer();
});
afterAll(async () => {
  await bridge.stop();
  https.stop();
});

function closedPort(): Promise<number> {
  return new Promise((resolve) => {
    const probe = createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

describe("why a model server cannot be reached", () => {
  it("tells a refused connection, a certificate the system does not trust and a server that answers", async () => {
    const port = await closedPort();
    expect(await reasonUnreachable(`https://127.0.0.1:${port}/v1/models`)).toBe(`服务器 127.0.0.1:${port} 拒绝连接：请检查地址和端口`);
    expect(await reasonUnreachable(`https://127.0.0.1:${https.untrusted}/v1/models`)).toBe(
      `与 127.0.0.1:${https.untrusted} 的安全连接（TLS）失败：服务器证书无效或不受信任`,
    );
    expect(await reasonUnreachable(https.url("/v1/models"))).toBe(`服务器 127.0.0.1:${https.port} 可以连接，但拒绝了程序的请求（可能是跨域限制或代理）`);
  });

  it("says a plain local address has nothing listening", async () => {
    expect(await reasonUnreachable("http://localhost:11434/v1/models")).toBe("无法连接到 localhost:11434：服务没有运行，或地址、端口不对");
  });
});

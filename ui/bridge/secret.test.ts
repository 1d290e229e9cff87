import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { stat } from "node:fs/promises";
import { protectBytes, protectText, unprotectBytes, unprotectText } from "./secret";
import { exists, readTextFile } from "./fs";
import { startBridgeServer, type BridgeServer } from "./testing/bridgeServer";

let bridge: BridgeServer;
let keyFile: string;

// Without a session bus the host keeps the master key in a private file,
// which is the case this suite checks; the Secret Service path is covered by
// the host's own tests with a private keyring.
beforeAll(async () => {
  delete process.env.DBUS_SESSION_BUS_ADDRESS;
  bridge = await startBridgeServer();
  keyFile = `${bridge.home}/config/com.quenlow.app/master-key`;
});

afterAll(async () => {
  await bridge?.stop();
});

const texts = ["", "sk-proj-Abc123_xyz", "学习助手的密钥：测试 ✅ 🚀", "k".repeat(200_000)];

describe("per-user secret storage", () => {
  it.each(texts.map((text) => [text.slice(0, 20), text]))("round-trips %j as text and as bytes", async (_label, text) => {
    const sealed = await protectText(text);
    await expect(unprotectText(sealed)).resolves.toBe(text);
    const bytes = new TextEncoder().encode(text);
    const sealedBytes = await protectBytes(bytes);
    expect(sealedBytes[0]).toBe(1);
    expect(Array.from(await unprotectBytes(sealedBytes))).toEqual(Array.from(bytes));
  });

  it("seals the same text differently each time", async () => {
    const [a, b] = await Promise.all([protectText("same"), protectText("same")]);
    expect(a).not.toBe(b);
  });

  it("refuses changed or foreign bytes with a clear error", async () => {
    const sealed = await protectBytes(new TextEncoder().encode("sk-secret"));
    const changed = sealed.slice();
    changed[changed.length - 3] ^= 0x40;
    const refusal =
      "plugin:secret|unprotect: these bytes were not protected by this user's secret storage, or they were changed";
    await expect(unprotectBytes(changed)).rejects.toMatchObject({ kind: "failed", message: refusal });
    await expect(unprotectText(btoa("an older plain value"))).rejects.toMatchObject({ kind: "failed", message: refusal });
    await expect(unprotectText("not base64!")).rejects.toMatchObject({
      kind: "invalid",
      message: "plugin:secret|unprotect: data must be Base64",
    });
  });

  it("keeps its key file private and outside every file-system scope", async () => {
    await protectText("make sure the key exists");
    const info = await stat(keyFile);
    expect(info.mode & 0o777).toBe(0o600);
    expect(info.size).toBe(32);
    await expect(readTextFile(keyFile)).rejects.toMatchObject({ kind: "refused", message: `forbidden path: ${keyFile}` });
    await expect(exists(keyFile)).rejects.toMatchObject({ kind: "refused", message: `forbidden path: ${keyFile}` });
  });
});

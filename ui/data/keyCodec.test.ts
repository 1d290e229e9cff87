import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { PROTECTED_KEY_MARKER, decodeKey, decodeLegacyKeyExactly, encodeKey, isProtectedKey } from "./keyCodec";

const secretCalls = vi.hoisted(() => ({ count: 0 }));

// The real secret storage, counted: some paths must not reach it at all.
vi.mock("../bridge/secret", async (importOriginal) => {
  const real = await importOriginal<typeof import("../bridge/secret")>();
  return {
    ...real,
    protectText: (plain: string) => {
      secretCalls.count++;
      return real.protectText(plain);
    },
    unprotectText: (sealed: string) => {
      secretCalls.count++;
      return real.unprotectText(sealed);
    },
  };
});

let server: BridgeServer;

beforeAll(async () => {
  server = await startBridgeServer();
});
afterAll(() => server.stop());
afterEach(() => {
  vi.restoreAllMocks();
  secretCalls.count = 0;
});

const utf8Base64 = (text: string) => Buffer.from(text, "utf8").toString("base64");

describe("encodeKey / decodeKey", () => {
  it("keep the empty key empty without touching the secret storage", async () => {
    await expect(encodeKey("")).resolves.toBe("");
    await expect(decodeKey("")).resolves.toBe("");
    await expect(decodeKey(null)).resolves.toBe("");
    await expect(decodeKey(undefined)).resolves.toBe("");
    expect(secretCalls.count).toBe(0);
  });

  it.each([
    ["an ASCII key", "sk-abc123XYZ"],
    ["a key with spaces and symbols", " sk proj/+=:~ "],
    ["Chinese text and an emoji", "密钥🔑テスト"],
    ["a long token", "ghp_".padEnd(4000, "x")],
  ])("round-trip %s through the protected form", async (_title, plain) => {
    const stored = await encodeKey(plain);
    expect(isProtectedKey(stored)).toBe(true);
    const body = stored.slice(PROTECTED_KEY_MARKER.length);
    expect(body).toMatch(/^[A-Za-z0-9+/]+=*$/);
    expect(stored).not.toContain(plain.trim());
    expect(body).not.toBe(utf8Base64(plain));
    await expect(decodeKey(stored)).resolves.toBe(plain);
  });

  it("uses a marker that no Base64 text can begin with", () => {
    expect(PROTECTED_KEY_MARKER).toMatch(/[^A-Za-z0-9+/=]/);
  });

  it.each([
    ["plain Base64 of an ASCII key", utf8Base64("sk-legacy-01"), "sk-legacy-01"],
    ["Base64 with white space and no padding", " c2stbGVn\r\nYWN5LTI\t", "sk-legacy-2"],
    ["Base64 of UTF-8 text", utf8Base64("旧密钥"), "旧密钥"],
    ["a leading byte-order mark is dropped", Buffer.from("\uFEFFsk-bom").toString("base64"), "sk-bom"],
    ["invalid UTF-8 becomes U+FFFD", Buffer.from([0x73, 0x6b, 0xff]).toString("base64"), "sk\uFFFD"],
  ])("reads an older value: %s", async (_title, stored, plain) => {
    await expect(decodeKey(stored)).resolves.toBe(plain);
    expect(secretCalls.count).toBe(0);
  });

  it.each([
    ["text that is not Base64", "not base64!"],
    ["Base64 with a stray character", "c2stbGVnYWN5*"],
    ["a Base64 length that cannot be", "abcde"],
    ["a protected value the storage refuses", `${PROTECTED_KEY_MARKER}${utf8Base64("not sealed by this machine")}`],
    ["a protected value that is not Base64", `${PROTECTED_KEY_MARKER}%%%`],
  ])("fails on %s, warning without the value", async (_title, stored) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await expect(decodeKey(stored)).rejects.toThrow(new Error("解码失败"));
    expect(warn).toHaveBeenCalledWith("[encoding] decodeKey 解码失败");
    expect(JSON.stringify(warn.mock.calls)).not.toContain(stored);
  });
});

describe("decodeLegacyKeyExactly", () => {
  it.each([
    [utf8Base64("sk-clean"), "sk-clean"],
    [utf8Base64("干净"), "干净"],
    [Buffer.from([0x73, 0x6b, 0xff]).toString("base64"), null],
    ["not base64!", null],
    ["====", null],
    [`${PROTECTED_KEY_MARKER}abcd`, null],
  ])("%j -> %j", (stored, plain) => {
    expect(decodeLegacyKeyExactly(stored)).toBe(plain);
  });
});

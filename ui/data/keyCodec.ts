// How API keys and the sync token are kept: protected by the host's per-user
// secret storage and written as a marker followed by the Base64 of the
// protected bytes. Older installations stored the plain Base64 of the key;
// such values are still read, and the settings load rewrites them.
import { protectText, unprotectText } from "../bridge/secret";

// ":" is not in the Base64 alphabet, so no older plain value can start with the marker.
export const PROTECTED_KEY_MARKER = "qlsec1:";

const BASE64_ALPHABET = /^[A-Za-z0-9+/]*$/;

/** Strict Base64: ASCII white space is ignored and trailing "=" may be missing. */
function base64ToBytes(text: string): Uint8Array | null {
  const compact = text.replace(/[\t\n\f\r ]/g, "");
  const body = compact.replace(/={1,2}$/, "");
  if (!BASE64_ALPHABET.test(body) || body.length % 4 === 1) return null;
  const binary = atob(body.padEnd(Math.ceil(body.length / 4) * 4, "="));
  return Uint8Array.from(binary, (char) => char.charCodeAt(0));
}

export function isProtectedKey(stored: string): boolean {
  return stored.startsWith(PROTECTED_KEY_MARKER);
}

function fail(): never {
  console.warn("[encoding] decodeKey 解码失败");
  throw new Error("解码失败");
}

export async function encodeKey(plain: string): Promise<string> {
  if (plain === "") return "";
  return PROTECTED_KEY_MARKER + (await protectText(plain));
}

export async function decodeKey(stored: string | null | undefined): Promise<string> {
  if (!stored) return "";
  if (isProtectedKey(stored)) {
    try {
      return await unprotectText(stored.slice(PROTECTED_KEY_MARKER.length));
    } catch {
      return fail();
    }
  }
  const bytes = base64ToBytes(stored);
  if (bytes === null) return fail();
  return new TextDecoder().decode(bytes);
}

/**
 * The plain key of an older plain value when it decodes without loss (valid
 * Base64 of valid, non-empty UTF-8); null otherwise. Only such values may be
 * rewritten in protected form, so that nothing stored is ever mangled.
 */
export function decodeLegacyKeyExactly(stored: string): string | null {
  if (isProtectedKey(stored)) return null;
  const bytes = base64ToBytes(stored);
  if (bytes === null || bytes.length === 0) return null;
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

// The host's per-user secret storage: bytes protected here can be read back
// only by this user on this machine (the key stays with the desktop's Secret
// Service, or in a private file where there is none). Used by the key codec.
import { invoke } from "./invoke";

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export async function protectBytes(plain: Uint8Array): Promise<Uint8Array> {
  return fromBase64(await invoke<string>("plugin:secret|protect", { data: toBase64(plain) }));
}

// Rejects when the bytes were not protected by this user's storage or were changed.
export async function unprotectBytes(sealed: Uint8Array): Promise<Uint8Array> {
  return fromBase64(await invoke<string>("plugin:secret|unprotect", { data: toBase64(sealed) }));
}

// The text's UTF-8 bytes, protected, as Base64.
export async function protectText(plain: string): Promise<string> {
  return invoke<string>("plugin:secret|protect", { data: toBase64(new TextEncoder().encode(plain)) });
}

// The reverse of protectText; rejects for anything it did not make.
export async function unprotectText(sealed: string): Promise<string> {
  const bytes = fromBase64(await invoke<string>("plugin:secret|unprotect", { data: sealed }));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

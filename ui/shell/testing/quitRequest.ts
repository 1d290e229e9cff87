// The host's quit request as the host sends it.
import { QUIT_REQUEST_EVENT, type QuitRequestDetail } from "../LifecycleManager";

/** Sends the host's quit request and returns what the page asked it to wait for. */
export function requestQuit(): Promise<unknown>[] {
  const work: Promise<unknown>[] = [];
  const detail: QuitRequestDetail = { waitUntil: (promise) => work.push(promise) };
  window.dispatchEvent(new CustomEvent(QUIT_REQUEST_EVENT, { detail }));
  return work;
}

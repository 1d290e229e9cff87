// A document for screen tests that also talk to the real bridge server. The
// jsdom test environment rewrites the bridge server's file URL into a page
// URL, so these tests run in Node and get their document from jsdom here.
// Import this first, before React.
import { JSDOM } from "jsdom";

const dom = new JSDOM("<!doctype html><html><body></body></html>", { pretendToBeVisual: true, url: "http://localhost/" });
const page = dom.window as unknown as Record<string, unknown>;
const scope = globalThis as unknown as Record<string, unknown>;
for (const key of Object.getOwnPropertyNames(page)) {
  if (!(key in scope)) scope[key] = page[key];
}
scope.window = dom.window;
scope.document = dom.window.document;
Object.defineProperty(globalThis, "navigator", { value: dom.window.navigator, configurable: true });
scope.IS_REACT_ACT_ENVIRONMENT = true;

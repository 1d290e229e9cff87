// Gives a test that runs in Node's environment the DOM of the jsdom
// environment. Tests that start the headless bridge server need this: under
// the jsdom environment the page's modules are transformed for the browser,
// which turns the server helper's `new URL(path, import.meta.url)` into an
// address of the dev server instead of the program's file. Import this module
// before anything that reads the DOM.
import { builtinEnvironments } from "vitest/environments";

await builtinEnvironments.jsdom.setup(globalThis, {});

// The DOM for the screen's tests, which also talk to the real bridge test
// server. Under the "jsdom" test environment the page's module transform
// rewrites `new URL(path, import.meta.url)` into a served address, and the
// bridge test server can no longer find its program; so these tests run in
// the node environment and install the same jsdom globals themselves. Import
// this module first.
import { afterAll } from "vitest";
import { builtinEnvironments } from "vitest/runtime";

const environment = await builtinEnvironments.jsdom.setup(globalThis, { jsdom: { url: "http://localhost:3000/" } });
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterAll(() => environment.teardown(globalThis));

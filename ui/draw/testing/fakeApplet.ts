// An applet API for tests that records every call and keeps a list of
// object names, as the applet frame would answer them.
import type { GeoGebraApi, GeoGebraMethod } from "../geogebraScene";

export interface FakeApplet extends GeoGebraApi {
  calls: [GeoGebraMethod, ...unknown[]][];
  objects: string[];
  /** Methods that fail when called. */
  failing: Set<GeoGebraMethod>;
  evaluated(): unknown[];
}

export function fakeApplet(): FakeApplet {
  const applet: FakeApplet = {
    calls: [],
    objects: [],
    failing: new Set(),
    evaluated: () => applet.calls.filter(([m]) => m === "evalCommand").map(([, c]) => c),
    async call(method, ...args) {
      applet.calls.push([method, ...args]);
      if (applet.failing.has(method)) throw new Error(`${method} failed`);
      if (method === "evalCommand") {
        const name = /^\s*([A-Za-z_]\w*)\s*[=(:]/.exec(String(args[0]))?.[1];
        if (name && !applet.objects.includes(name)) applet.objects.push(name);
      }
      if (method === "deleteObject") applet.objects = applet.objects.filter((o) => o !== args[0]);
      if (method === "getAllObjectNames") return [...applet.objects];
      return null;
    },
  };
  return applet;
}

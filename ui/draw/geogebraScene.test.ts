import { afterEach, describe, expect, it, vi } from "vitest";
import { applyGeoGebraScene, applyStyleOps, clearApplet, replayPlan } from "./geogebraScene";
import { fakeApplet } from "./testing/fakeApplet";
import type { StyleOp } from "./types";

afterEach(() => vi.restoreAllMocks());

describe("the scene step", () => {
  it("evaluates the commands with repainting paused, hides labels, then applies the style operations", async () => {
    const api = fakeApplet();
    await applyGeoGebraScene(api, ["A=(1,2)", "f(x)=x^2"], [{ type: "showLabel", name: "A", args: [true] }]);
    expect(api.calls).toEqual([
      ["setRepaintActive", false],
      ["evalCommand", "A=(1,2)"],
      ["evalCommand", "f(x)=x^2"],
      ["getAllObjectNames"],
      ["setLabelVisible", "A", false],
      ["setLabelVisible", "f", false],
      // An explicit label operation comes after the hiding, so it shows.
      ["setLabelVisible", "A", true],
      ["setRepaintActive", true],
    ]);
  });

  it("skips a command the applet rejects and goes on", async () => {
    const api = fakeApplet();
    const call = api.call;
    api.call = async (method, ...args) => {
      if (method === "evalCommand" && args[0] === "bad(") {
        api.calls.push([method, ...args]);
        throw new Error("syntax");
      }
      return call(method, ...args);
    };
    await applyGeoGebraScene(api, ["A=(0,0)", "bad(", "B=(1,1)"], []);
    expect(api.evaluated()).toEqual(["A=(0,0)", "bad(", "B=(1,1)"]);
    expect(api.objects).toEqual(["A", "B"]);
  });

  it("maps each style operation to its call, skips unknown ones and logs failures", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const api = fakeApplet();
    api.failing.add("setFilling");
    await applyStyleOps(api, [
      { type: "setColor", name: "c", args: [255, 0, 0, 9] },
      { type: "setLineStyle", name: "c", args: [2] },
      { type: "setCaption", name: "c", args: ["圆"] },
      { type: "blink", name: "c", args: [] },
      { type: "setFilling", name: "c", args: [0.3] },
      { type: "setFixed", name: "c", args: [true] },
    ]);
    expect(api.calls).toEqual([
      ["setColor", "c", 255, 0, 0],
      ["setLineStyle", "c", 2],
      ["setCaption", "c", "圆"],
      ["setFilling", "c", 0.3],
      ["setFixed", "c", true],
    ]);
    expect(warn).toHaveBeenCalledWith("[GeoGebraCanvas] Style op failed: setFilling(c, 0.3)", expect.any(Error));
    expect(warn).toHaveBeenCalledWith('[GeoGebraCanvas] Style op skipped: {"type":"blink","name":"c","args":[]}');
  });

  it("skips every malformed entry with a warning and applies the rest", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const api = fakeApplet();
    const cyclic: Record<string, unknown> = { type: "setFixed" };
    cyclic.name = cyclic;
    const malformed: unknown[] = [null, 7, "setFixed", [], { type: "toString", name: "c" }, { type: "setFixed", name: 3, args: [true] }, { name: "c" }, cyclic];
    await applyStyleOps(api, [...malformed, { type: "setFixed", name: "c", args: [true] }] as StyleOp[]);
    expect(api.calls).toEqual([["setFixed", "c", true]]);
    expect(warn.mock.calls.map(([text]) => text)).toEqual([
      "[GeoGebraCanvas] Style op skipped: null",
      "[GeoGebraCanvas] Style op skipped: 7",
      '[GeoGebraCanvas] Style op skipped: "setFixed"',
      "[GeoGebraCanvas] Style op skipped: []",
      '[GeoGebraCanvas] Style op skipped: {"type":"toString","name":"c"}',
      '[GeoGebraCanvas] Style op skipped: {"type":"setFixed","name":3,"args":[true]}',
      '[GeoGebraCanvas] Style op skipped: {"name":"c"}',
      "[GeoGebraCanvas] Style op skipped: [object Object]",
    ]);
  });

  it("clears by deleting every object, or resets when the objects cannot be listed", async () => {
    const api = fakeApplet();
    api.objects = ["A", "B"];
    await clearApplet(api);
    expect(api.calls).toEqual([["getAllObjectNames"], ["deleteObject", "A"], ["deleteObject", "B"]]);
    const broken = fakeApplet();
    broken.failing.add("getAllObjectNames");
    await clearApplet(broken);
    expect(broken.calls.at(-1)).toEqual(["reset"]);
  });
});

describe("replayPlan", () => {
  it.each([
    [["A", "B"], ["A", "B", "C"], { clear: false, commands: ["C"] }],
    [["A", "B"], ["A", "C"], { clear: true, commands: ["A", "C"] }],
    [["A", "B"], ["A", "B"], { clear: true, commands: ["A", "B"] }],
    [["A", "B"], ["A"], { clear: true, commands: ["A"] }],
    [[], ["A"], { clear: false, commands: ["A"] }],
  ])("from %j to %j", (applied, next, plan) => {
    expect(replayPlan(applied, next)).toEqual(plan);
  });
});

import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import type { RecordingContext } from "../engine/testing/recordingContext";
import { findText, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

const [CX, CY] = [400, 300];
const optics = (config: object) => render("physics:optics", config);
const RAYS = ["#dc2626", "#2563eb", "#9333ea"];

/** The ray strokes of one colour, split into solid and dashed, as [from, to] segments. */
const raySegments = (ctx: RecordingContext, colour: string, dashed: boolean) =>
  paintsIn(ctx, "stroke", colour)
    .filter((p) => p.state.lineDash.length > 0 === dashed)
    .map(pathPoints);

const yAt = ([[x1, y1], [x2, y2]]: [number, number][], x: number) => y1 + ((y2 - y1) * (x - x1)) / (x2 - x1);

/** The image line: the green stroke that starts on the axis. */
const imageLine = (ctx: RecordingContext) => paintsIn(ctx, "stroke", "#16a34a").find((p) => pathPoints(p)[0][1] === CY);

describe("physics:optics lenses", () => {
  it("forms a real inverted image 270 px beyond a convex lens where the three rays meet", () => {
    const ctx = optics({ scene: "convex_lens", lensFocalLength: 6, objectPosition: 10 });
    const image = imageLine(ctx);
    expect(image && pathPoints(image)).toEqual([[CX + 270, CY], [CX + 270, CY + 108]]);
    expect(image?.state.lineDash).toEqual([]);
    for (const colour of RAYS) {
      const rays = raySegments(ctx, colour, false);
      const leaving = rays[rays.length - 1];
      expect(Math.abs(yAt(leaving, CX + 270) - (CY + 108)), colour).toBeLessThan(1);
      expect(raySegments(ctx, colour, true), colour).toHaveLength(0);
    }
    expect(findText(ctx, "实像")).toMatchObject({ x: CX + 280, y: CY + 108, color: "#16a34a" });
  });

  it("forms a dashed virtual upright image 216 px before a convex lens where the dashed extensions meet", () => {
    const ctx = optics({ scene: "convex_lens", lensFocalLength: 6, objectPosition: 4 });
    const image = imageLine(ctx);
    expect(image && pathPoints(image)[1][0]).toBeCloseTo(CX - 216, 6);
    expect(image && pathPoints(image)[1][1]).toBeCloseTo(CY - 72 * 3, 6);
    expect(image?.state.lineDash.length).toBeGreaterThan(0);
    for (const colour of ["#dc2626", "#9333ea"]) {
      const [extension] = raySegments(ctx, colour, true);
      expect(Math.abs(yAt(extension, CX - 216) - (CY - 216)), colour).toBeLessThan(1);
    }
    expect(texts(ctx)).toContain("虚像");
  });

  it("gives a concave lens a virtual upright image between F and the lens, ray 1 diverging", () => {
    const ctx = optics({ scene: "concave_lens" });
    const image = imageLine(ctx);
    const [x, tipY] = image ? pathPoints(image)[1] : [NaN, NaN];
    expect(x).toBeGreaterThan(CX - 108);
    expect(x).toBeLessThan(CX);
    expect(tipY).toBeLessThan(CY);
    const leaving = raySegments(ctx, "#dc2626", false)[1];
    expect(leaving[1][1]).toBeLessThan(leaving[0][1]);
  });

  it.each([
    ["convex_lens", "凸透镜成像", "f = 6 单位, u = 10 单位"],
    ["concave_lens", "凹透镜成像", "f = -6 单位, u = 10 单位"],
    ["concave_mirror", "凹面镜成像", "f = 6 单位, u = 10 单位"],
    ["convex_mirror", "凸面镜成像", "f = -6 单位, u = 10 单位"],
  ])("titles %s with its signed focal length", (scene, title, subtitle) => {
    const ctx = optics({ scene });
    expect(findText(ctx, title)).toMatchObject({ x: 24, y: 24, fontSize: 16 });
    expect(findText(ctx, subtitle)).toMatchObject({ x: 24, y: 46, fontSize: 12, color: "#6b7280" });
  });

  it("draws no rays with showRays 0 and no image with showImage false", () => {
    const bare = optics({ scene: "convex_lens", showRays: 0 });
    for (const colour of RAYS) expect(paintsIn(bare, "stroke", colour), colour).toHaveLength(0);
    expect(imageLine(bare)).toBeDefined();
    expect(paintsIn(optics({ scene: "concave_mirror", showImage: false }), "stroke", "#16a34a")).toHaveLength(0);
  });

  it.each(["convex_lens", "concave_mirror"])("leaves the image out for an object at the focal point of a %s", (scene) => {
    const ctx = optics({ scene, lensFocalLength: 6, objectPosition: 6 });
    expect(renderProblem({ kind: "physics:optics", config: { scene, objectPosition: 6 } })).toBeUndefined();
    expect(paintsIn(ctx, "stroke", "#16a34a")).toHaveLength(0);
    expect(paintsIn(ctx, "stroke", "#dc2626").length).toBeGreaterThan(0);
    expect(texts(ctx)).toContain("物");
  });
});

describe("physics:optics mirrors", () => {
  it("puts the real image of an object beyond C between C and F in front of a concave mirror", () => {
    const ctx = optics({ scene: "concave_mirror", objectPosition: 15 });
    const image = imageLine(ctx);
    expect(image && pathPoints(image)).toEqual([[CX - 180, CY], [CX - 180, CY + 48]]);
    for (const colour of RAYS) {
      const rays = raySegments(ctx, colour, false);
      const last = rays[rays.length - 1];
      expect(Math.abs(yAt(last, CX - 180) - (CY + 48)), colour).toBeLessThan(1);
    }
  });

  it("puts a convex mirror's image behind it, virtual and upright", () => {
    const ctx = optics({ scene: "convex_mirror" });
    const image = imageLine(ctx);
    const [x, tipY] = image ? pathPoints(image)[1] : [NaN, NaN];
    expect(x).toBeGreaterThan(CX);
    expect(tipY).toBeLessThan(CY);
    expect(image?.state.lineDash.length).toBeGreaterThan(0);
    expect(raySegments(ctx, "#dc2626", true)).toHaveLength(1);
  });
});

describe("physics:optics fixed pictures", () => {
  it("mirrors the reflected ray and its label about the normal", () => {
    const ctx = optics({ scene: "reflection" });
    const [incident] = paintsIn(ctx, "stroke", "#dc2626").map(pathPoints);
    const [reflected] = paintsIn(ctx, "stroke", "#2563eb").map(pathPoints);
    expect(incident[0][0]).toBeCloseTo(CX - 150 * Math.cos(Math.PI * 35 / 180), 6);
    expect(reflected[0]).toEqual([CX, CY]);
    const [inLabel, outLabel] = [findText(ctx, "入射光"), findText(ctx, "反射光")];
    expect(outLabel?.x).toBeCloseTo(inLabel?.x ?? NaN, 6);
    expect((outLabel?.y ?? 0) - CY).toBeCloseTo(CY - (inLabel?.y ?? 0), 6);
    expect(texts(ctx).filter((t) => t === "θ")).toHaveLength(2);
    expect(findText(ctx, "反射定律：入射角 = 反射角")).toBeDefined();
  });

  it("labels refraction with written-out Greek subscripts", () => {
    const ctx = optics({ scene: "refraction" });
    expect(texts(ctx)).toEqual(expect.arrayContaining(["入射光", "折射光", "光的折射", "θ", "1", "2"]));
    expect(texts(ctx)).not.toContain("theta");
  });

  it("draws nothing for an unknown or inherited scene name", () => {
    for (const scene of ["prism", "toString", undefined]) expect(optics({ scene }).paints()).toHaveLength(0);
  });
});

describe("physics:optics with untrusted configs", () => {
  it("survives hostile fields in every scene", () => {
    const sample = { lensFocalLength: 6, objectPosition: 10, objectHeight: 4, showImage: true, showRays: 3 };
    for (const scene of ["reflection", "refraction", "convex_lens", "concave_lens", "convex_mirror", "concave_mirror"]) {
      for (const [label, config] of hostileVariants({ ...sample, scene })) {
        expect(renderProblem({ kind: "physics:optics", config }), `${scene}: ${label}`).toBeUndefined();
      }
    }
  });
});

describe("physics:optics line widths and label colours", () => {
  const dashedIn = (ctx: RecordingContext, colour: string) => paintsIn(ctx, "stroke", colour).filter((p) => p.state.lineDash.length > 0);
  it.each([
    ["reflection's normal", { scene: "reflection" }, "#9ca3af"],
    ["refraction's normal", { scene: "refraction" }, "#9ca3af"],
    ["lens's principal axis", { scene: "convex_lens" }, "#6b7280"],
    ["mirror's principal axis", { scene: "concave_mirror" }, "#6b7280"],
  ])("draws the %s at the default width of 1.5", (_label, config, colour) => {
    const [line] = dashedIn(render("physics:optics", config), colour);
    expect(line?.state.lineWidth).toBe(1.5);
  });

  it("writes refraction's 法线 in black, reflection's in the normal's grey", () => {
    expect(findText(render("physics:optics", { scene: "refraction" }), "法线")?.color).toBe("#000000");
    expect(findText(render("physics:optics", { scene: "reflection" }), "法线")?.color).toBe("#9ca3af");
  });
});

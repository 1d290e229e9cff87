import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import type { RecordingContext } from "../engine/testing/recordingContext";
import { arcs, findText, overlappingTexts, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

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
  const DEG = Math.PI / 180;
  /** The blue arrow shaft leaving the point of incidence, as its direction in degrees from the downward normal (negative: upward). */
  const outgoingRay = (ctx: RecordingContext) => {
    const shaft = paintsIn(ctx, "stroke", "#2563eb").map(pathPoints).find((p) => p.length === 2 && p[0][0] === CX && p[0][1] === CY);
    return shaft && { dx: shaft[1][0] - CX, dy: shaft[1][1] - CY };
  };

  it.each([
    [50, 1, 1.5],
    [30, 1, 1.33],
    [0, 1, 1.5],
    [30, 1.5, 1],
    [45, 1.33, 1],
    [70, 1, 2.42],
  ])("refracts a ray at %d° from n₁ = %d into n₂ = %d by Snell's law", (angle, n1, n2) => {
    const ctx = optics({ scene: "refraction", incidentAngle: angle, n1, n2 });
    const expected = Math.asin((n1 * Math.sin(angle * DEG)) / n2) / DEG;
    const ray = outgoingRay(ctx);
    expect(ray && ray.dy).toBeGreaterThan(0);
    expect(ray && Math.atan2(ray.dx, ray.dy) / DEG).toBeCloseTo(expected, 6);
    expect(texts(ctx)).toContain("折射光");
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it.each([
    [50, 1.5, 1],
    [60, 1.33, 1],
    [89, 2.42, 1],
  ])("reflects all of a ray at %d° from n₁ = %d to n₂ = %d, past the critical angle", (angle, n1, n2) => {
    const critical = Math.asin(n2 / n1) / DEG;
    expect(angle).toBeGreaterThan(critical);
    const ctx = optics({ scene: "refraction", incidentAngle: angle, n1, n2 });
    const ray = outgoingRay(ctx);
    // Back into medium 1 at the incident angle, and nothing below the interface.
    expect(ray && ray.dy).toBeLessThan(0);
    expect(ray && Math.atan2(ray.dx, -ray.dy) / DEG).toBeCloseTo(angle, 6);
    expect(paintsIn(ctx, "stroke", "#2563eb").map(pathPoints).some((p) => p.some(([, y]) => y > CY + 1))).toBe(false);
    expect(texts(ctx)).not.toContain("折射光");
    expect(texts(ctx)).toContain("全反射光");
    expect(texts(ctx).join(" ")).toContain(`${(Math.round(critical * 10) / 10).toFixed(1)}°`);
  });

  it("keeps today's picture without indices: air into glass at 50°, refracted to about 31°", () => {
    const ray = outgoingRay(optics({ scene: "refraction" }));
    expect(ray && Math.atan2(ray.dx, ray.dy) / DEG).toBeCloseTo(30.7, 1);
  });

  it.each([20, 35, 60])("reflects at the incident angle %d° on a plane mirror", (angle) => {
    const ctx = optics({ scene: "reflection", incidentAngle: angle });
    const [incident] = paintsIn(ctx, "stroke", "#dc2626").map(pathPoints);
    const reflected = outgoingRay(ctx);
    expect(Math.atan2(CY - incident[0][1], CX - incident[0][0]) / DEG).toBeCloseTo(angle, 6);
    expect(reflected && Math.atan2(reflected.dy, -reflected.dx) / DEG).toBeCloseTo(angle, 6);
    expect(texts(ctx)).toEqual(expect.arrayContaining([`i = ${angle}°`, `r = ${angle}°`]));
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it("labels refraction with written-out Greek subscripts", () => {
    const ctx = optics({ scene: "refraction" });
    expect(texts(ctx)).toEqual(expect.arrayContaining(["入射光", "折射光", "光的折射", "θ", "1", "2"]));
    expect(texts(ctx)).not.toContain("theta");
  });

  it("says which scenes there are for an unknown or inherited scene name", () => {
    for (const scene of ["lens", "toString", undefined]) expect(texts(optics({ scene }))).toContain("光路图场景无效");
  });

  it("says so for a focal length or object distance that is not positive", () => {
    expect(texts(optics({ scene: "convex_lens", lensFocalLength: -6 }))).toContain("焦距、物距和物高须为正数");
    expect(texts(optics({ scene: "concave_mirror", objectPosition: 0 }))).toContain("焦距、物距和物高须为正数");
  });
});

describe("physics:optics spherical mirrors as drawn", () => {
  const mirrorArc = (ctx: RecordingContext) => arcs(ctx, "stroke").find((a) => a.width === 2.5);
  const pointDot = (ctx: RecordingContext, name: string) => {
    const text = findText(ctx, name);
    return arcs(ctx, "fill").find((a) => a.r === 3 && text && Math.abs(a.x - text.centreX) < 1);
  };

  it.each(["concave_mirror", "convex_mirror"])("centres the %s's arc on C, with radius 2f", (scene) => {
    const ctx = optics({ scene, lensFocalLength: 6 });
    const arc = mirrorArc(ctx);
    const c = pointDot(ctx, "C");
    expect(arc && c && [arc.x, arc.y]).toEqual(c && [c.x, c.y]);
    expect(arc?.r).toBeCloseTo(2 * 6 * 18, 6);
  });

  it("sends the concave mirror's ray through C onto the mirror and back along itself", () => {
    const ctx = optics({ scene: "concave_mirror", objectPosition: 15 });
    const arc = mirrorArc(ctx);
    const rays = raySegments(ctx, "#9333ea", false);
    const hit = rays[0][1];
    expect(arc && Math.hypot(hit[0] - arc.x, hit[1] - arc.y)).toBeCloseTo(arc?.r ?? NaN, 6);
    // The line from the object's tip to the mirror passes through C.
    const [tip] = rays[0];
    expect(arc && yAt([tip, hit], arc.x)).toBeCloseTo(CY, 6);
    expect(rays.some(([from]) => from[0] === hit[0] && from[1] === hit[1])).toBe(true);
  });

  it.each(["concave_mirror", "convex_mirror"])("hatches the %s on its back, the side away from the object", (scene) => {
    const ctx = optics({ scene });
    const arc = mirrorArc(ctx);
    const hatching = paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 1).map(pathPoints);
    expect(hatching.length).toBeGreaterThan(4);
    for (const [[x, y]] of hatching) {
      const dy = y - (arc?.y ?? 0);
      const r = arc?.r ?? 0;
      const arcX = scene === "concave_mirror" ? (arc?.x ?? 0) + Math.sqrt(r * r - dy * dy) : (arc?.x ?? 0) - Math.sqrt(r * r - dy * dy);
      expect(x).toBeGreaterThanOrEqual(arcX);
      expect(x - arcX).toBeLessThan(4);
    }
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

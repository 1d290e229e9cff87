import { describe, expect, it } from "vitest";
import { Coord2D, project3D, rotate3D } from "./core";
import type { Point3D } from "./core";

describe("Coord2D", () => {
  const viewport = { xRange: [-8, 8] as [number, number], yRange: [-6, 6] as [number, number], marginTop: 30, marginBottom: 30, marginLeft: 30, marginRight: 30 };

  it("maps world points with y up, and back", () => {
    const coord = new Coord2D(600, 400, viewport);
    expect(coord.toPixel([0, 0])).toEqual([300, 200]);
    expect(coord.toPixel([-8, 6])).toEqual([30, 30]);
    expect(coord.toWorld([570, 370])).toEqual([8, -6]);
  });

  it("maps every x to the left margin for a zero-width x range, and pixels back to xmin", () => {
    const coord = new Coord2D(600, 400, { ...viewport, xRange: [2, 2] });
    expect(coord.toPixel([100, 0])[0]).toBe(30);
    expect(coord.toPixel([-5, 0])[0]).toBe(30);
    expect(coord.toWorld([321, 200])[0]).toBe(2);
  });

  it("counts missing margins as 0", () => {
    const coord = new Coord2D(100, 100, { xRange: [0, 10], yRange: [0, 10] });
    expect(coord.toPixel([5, 5])).toEqual([50, 50]);
    expect(coord.toPixel([10, 0])).toEqual([100, 100]);
  });
});

describe("3-D projection", () => {
  it("rotates about X, then Y, then Z", () => {
    const [x, y, z] = rotate3D([1, 0, 0], { x: 0, y: 0, z: Math.PI / 2 });
    expect([x, y, z].map((v) => Math.round(v * 1e9) / 1e9)).toEqual([0, 1, 0]);
    const [, y2, z2] = rotate3D([0, 1, 0], { x: Math.PI / 2, y: 0, z: 0 });
    expect(y2).toBeCloseTo(0);
    expect(z2).toBeCloseTo(1);
  });

  it("projects isometrically", () => {
    const [px, py] = project3D([1, 0, 0], { mode: "isometric" });
    expect(px).toBeCloseTo(Math.cos(Math.PI / 6));
    expect(py).toBeCloseTo(0.5);
    expect(project3D([0, 0, 2], { mode: "isometric" })[1]).toBeCloseTo(-2);
  });

  it.each<[string, Point3D, { distance?: number; fov?: number }, [number, number]]>([
    ["a point at the camera's depth", [3, 4, 5], {}, [0, 0]],
    ["a point behind the camera", [3, 4, 9], { distance: 5 }, [0, 0]],
    ["a point in the image plane at 90°", [2, 3, 0], { fov: 90 }, [2, 3]],
    ["a point halfway to the camera", [1, 1, 2], { distance: 4, fov: 90 }, [2, 2]],
  ])("projects %s in perspective", (_label, point, camera, expected) => {
    const [px, py] = project3D(point, { mode: "perspective", ...camera });
    expect(px).toBeCloseTo(expected[0]);
    expect(py).toBeCloseTo(expected[1]);
  });
});

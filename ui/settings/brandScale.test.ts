import { describe, expect, it } from "vitest";
import { BRAND_VARIABLES, brandScale } from "./brandScale";

const lightness = (hex: string) =>
  [1, 3, 5].reduce((sum, at) => sum + parseInt(hex.slice(at, at + 2), 16), 0);

describe("brandScale", () => {
  it.each([false, true])("gives every brand variable a colour, the chosen one at step 500 (dark %s)", (dark) => {
    const scale = brandScale("#3b82f6", dark);
    expect(Object.keys(scale).sort()).toEqual([...BRAND_VARIABLES].sort());
    for (const value of Object.values(scale)) expect(value).toMatch(/^#[0-9a-f]{6}$/);
    expect(scale["--brand-500"]).toBe("#3b82f6");
    expect(scale["--primary"]).toBe("#3b82f6");
  });

  it("runs from light to dark in the light theme and the other way in the dark theme", () => {
    const light = brandScale("#22c55e", false);
    const dark = brandScale("#22c55e", true);
    expect(lightness(light["--brand-50"])).toBeGreaterThan(lightness(light["--brand-500"]));
    expect(lightness(light["--brand-500"])).toBeGreaterThan(lightness(light["--brand-900"]));
    expect(lightness(dark["--brand-50"])).toBeLessThan(lightness(dark["--brand-500"]));
    expect(lightness(dark["--brand-500"])).toBeLessThan(lightness(dark["--brand-900"]));
  });

  it("refuses a colour that is not #rrggbb", () => {
    expect(() => brandScale("blue", false)).toThrow("[themeColor]");
  });
});

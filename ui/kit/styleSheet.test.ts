// Checks the style sheet as the build ships it. `make test` builds dist/
// before the page tests run; run `npx vite build` first when running alone.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

const assets = join(import.meta.dirname, "../../dist/assets");
let css = "";

// The custom properties of the rule whose selector is exactly `selector`.
function declarations(selector: string): Map<string, string> {
  const escaped = selector.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const rule = new RegExp(`(?:^|[};])${escaped}\\{([^}]*)\\}`, "g");
  const found = new Map<string, string>();
  for (const match of css.matchAll(rule)) {
    for (const part of match[1]!.split(";")) {
      const colon = part.indexOf(":");
      if (part.startsWith("--") && colon > 0) found.set(part.slice(0, colon), part.slice(colon + 1));
    }
  }
  return found;
}

beforeAll(() => {
  if (!existsSync(assets)) throw new Error(`${assets} is missing: build the page first`);
  const sheets = readdirSync(assets).filter((name) => name.endsWith(".css"));
  expect(sheets).toHaveLength(1);
  css = readFileSync(join(assets, sheets[0]!), "utf8");
});

describe("the built style sheet", () => {
  it("keeps the remote web-font import as its first rule", () => {
    const url = /^@import (?:url\()?"(https:[^"]+)"\)?;/.exec(css)?.[1];
    expect(url).toBe(
      "https://fonts.googleapis.com/css2?family=Lora:ital,wght@0,400..600;1,400" +
        "&family=Poppins:wght@400;500;600;700&display=swap",
    );
  });

  it("declares Geist in five subsets from WOFF2 files shipped beside it", () => {
    const faces = [...css.matchAll(/@font-face\{([^}]*)\}/g)].map((m) => m[1]!);
    const geist = faces.filter((face) => /font-family:\s*"?Geist Variable"?/.test(face));
    const files = geist.map((face) => /url\(\/assets\/([^)]+\.woff2)\)/.exec(face)?.[1] ?? "");
    const subsets = files.map((file) => /^geist-(.+)-wght-normal-/.exec(file)?.[1]).sort();
    expect(subsets).toEqual(["cyrillic", "cyrillic-ext", "latin", "latin-ext", "vietnamese"]);
    for (const face of geist) {
      expect(face).toMatch(/font-weight:100 900/);
      expect(face).toMatch(/unicode-range:U\+/);
    }
    for (const file of files) expect(existsSync(join(assets, file))).toBe(true);
  });

  it.each([
    [":root", { "--brand-500": "#c96442", "--bg-100": "#faf9f5", "--border-300": "#dad9d4" }],
    [":root", { "--background": "#faf9f5", "--card": "#fff", "--ring": "#c96442" }],
    [".dark", { "--brand-500": "#d97757", "--bg-100": "#262624", "--border-300": "#3e3e38" }],
    [".dark", { "--background": "#262624", "--card": "#2c2c2b", "--icon-900": "#fff" }],
  ])("holds the %s token set", (selector, expected) => {
    expect(Object.fromEntries(declarations(selector))).toMatchObject(expected);
  });

  it("defines the dark scales in full: ten steps each", () => {
    const dark = declarations(".dark");
    const steps = [50, 100, 200, 300, 400, 500, 600, 700, 800, 900];
    for (const scale of ["brand", "text", "bg", "border", "success", "error", "icon"]) {
      const missing = steps.filter((n) => !dark.has(`--${scale}-${n}`));
      expect([scale, missing]).toEqual([scale, []]);
    }
  });

  it("resolves the semantic tokens against whichever set applies", () => {
    const semantic = declarations(":root,.dark");
    expect(semantic.get("--bg-primary")).toBe("var(--bg-100)");
    expect(semantic.get("--text-primary")).toBe("var(--text-800)");
    expect(semantic.get("--border")).toBe("var(--border-300)");
    expect(css).toContain(".bg-bg-primary{background-color:var(--bg-primary)}");
  });
});

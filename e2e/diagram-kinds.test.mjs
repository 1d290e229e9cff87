// Every diagram kind in the real program's full-screen drawing panel, in the
// light and the dark theme: one stored drawing tab per kind, loaded from the
// program's database and shown in turn from the panel's strip (on the panel's
// test page, which mounts the panel as the chat does). Each canvas must
// hold drawn pixels, draw none of the engine's error texts, and write every
// text in a colour that stands out from what is behind it. The screenshots
// are kept for a person to look at.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appUrl, privateHome, repo, screenshot, sqlite, startSession, testingProgram, waitFor, waitForSchema } from "./harness.mjs";

const panelPage = `${appUrl}/draw/testing/panel.html`;
const drawFolder = join(repo, "ui", "draw");
/** The sample configs every kind keeps beside it, by kind id. */
const SAMPLES = Object.fromEntries(
  readdirSync(drawFolder, { recursive: true })
    .filter((name) => name.endsWith(".samples.json"))
    .sort()
    .map((name) => JSON.parse(readFileSync(join(drawFolder, name), "utf8")))
    .map(({ kind, samples }) => [kind, samples]),
);
const KINDS = Object.keys(SAMPLES);
const STRIP_HEIGHT = 48;
/**
 * The least contrast a text may have with what is behind it. Dark ink on the
 * dark panel, the fault this guards against, stays near 1.1; the faintest
 * pairing the kinds' own colours make (an amber base letter on the pale
 * yellow highlight of a DNA strand) is 1.7.
 */
const MIN_CONTRAST = 1.5;
/** What the engine and the kinds draw when drawing failed or the kind is unknown. */
const ERROR_TEXTS = [/渲染失败/, /渲染出错/, /图形绘制出错/, /未知图类型/];

// Installed once per page load: every text drawn on a canvas of the page is
// recorded with its colour, the colour behind it at the moment it is drawn
// (the middle brightness of its box, read from the canvas; where the canvas
// is still transparent, the panel's background shows through), and their
// contrast.
const INSTALL_PROBE = `
  if (window.kindProbe) return;
  const probe = { texts: [] };
  window.kindProbe = probe;
  const scratch = document.createElement("canvas").getContext("2d");
  const rgbaOf = (style) => {
    scratch.fillStyle = "#000000";
    scratch.fillStyle = style;
    scratch.clearRect(0, 0, 1, 1);
    scratch.fillRect(0, 0, 1, 1);
    return Array.from(scratch.getImageData(0, 0, 1, 1).data);
  };
  const channel = (v) => { const c = v / 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  const original = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (text, x, y, maxWidth) {
    if (this.canvas.isConnected && typeof this.fillStyle === "string" && String(text).trim() !== "") {
      const m = this.measureText(text);
      const t = this.getTransform();
      const a = t.transformPoint(new DOMPoint(x, y - m.actualBoundingBoxAscent));
      const b = t.transformPoint(new DOMPoint(x + m.width, y + m.actualBoundingBoxDescent));
      const left = Math.max(0, Math.floor(Math.min(a.x, b.x)));
      const top = Math.max(0, Math.floor(Math.min(a.y, b.y)));
      const w = Math.min(this.canvas.width, Math.ceil(Math.max(a.x, b.x))) - left;
      const h = Math.min(this.canvas.height, Math.ceil(Math.max(a.y, b.y))) - top;
      if (w > 0 && h > 0) {
        const data = this.getImageData(left, top, w, h).data;
        const panel = rgbaOf(getComputedStyle(this.canvas.parentElement).backgroundColor);
        const pixels = [];
        for (let i = 0; i < data.length; i += 4) {
          const a = data[i + 3] / 255;
          pixels.push([0, 1, 2].map((c) => data[i + c] * a + panel[c] * (1 - a)));
        }
        pixels.sort((p, q) => luminance(p) - luminance(q));
        const behind = pixels[Math.floor(pixels.length / 2)];
        const [r, g, bl, alpha] = rgbaOf(this.fillStyle);
        const share = (alpha / 255) * this.globalAlpha;
        const ink = [r, g, bl].map((c, i) => c * share + behind[i] * (1 - share));
        const [hi, lo] = [luminance(ink), luminance(behind)].sort((p, q) => q - p);
        probe.texts.push({ text: String(text), ink: this.fillStyle, behind, contrast: (hi + 0.05) / (lo + 0.05) });
      }
    }
    return original.call(this, text, x, y, maxWidth);
  };
`;

// Share of the canvas, sampled every 4th device pixel each way, that differs from its top-left pixel (the paper),
// the larger share of the canvas's width or height that the box of those pixels spans, and whether the box is centred.
const DRAWN_SHARE = `
  const canvas = document.querySelector("[data-draw-fullscreen] canvas");
  const { width, height } = canvas;
  const data = canvas.getContext("2d").getImageData(0, 0, width, height).data;
  const paper = [data[0], data[1], data[2]];
  let differing = 0;
  let sampled = 0;
  const box = { x0: width, y0: height, x1: 0, y1: 0 };
  for (let y = 0; y < height; y += 4) {
    for (let x = 0; x < width; x += 4) {
      const i = 4 * (y * width + x);
      sampled += 1;
      if (Math.abs(data[i] - paper[0]) + Math.abs(data[i + 1] - paper[1]) + Math.abs(data[i + 2] - paper[2]) > 48) {
        differing += 1;
        box.x0 = Math.min(box.x0, x);
        box.y0 = Math.min(box.y0, y);
        box.x1 = Math.max(box.x1, x);
        box.y1 = Math.max(box.y1, y);
      }
    }
  }
  const span = Math.max((box.x1 - box.x0) / width, (box.y1 - box.y0) / height);
  const centred = Math.abs((box.x0 + box.x1) / 2 / width - 0.5) < 0.2 && Math.abs((box.y0 + box.y1) / 2 / height - 0.5) < 0.2;
  return { share: differing / sampled, paper, span, centred };
`;

const sqlText = (value) => `'${String(value).replace(/'/g, "''")}'`;

describe("all diagram kinds in the full-screen panel", { timeout: 900000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let app;

  before(async () => {
    app = await startSession({ home, binary: testingProgram });
    await waitForSchema(database);
    const tabs = KINDS.map(
      (kind, i) => `(${sqlText(`tab-${i}`)}, ${sqlText(kind)}, 'omnidraw', 's1', ${sqlText(JSON.stringify({ kind, config: SAMPLES[kind][0] }))}, ${1000 + i})`,
    );
    await sqlite(database, `INSERT INTO draw_tabs (id, title, engine, session_id, omni_diagram, created_at) VALUES ${tabs.join(", ")};`);
  });
  after(async () => {
    await app?.stop();
    home.remove();
  });

  async function openPanel(dark) {
    await sqlite(database, `INSERT INTO settings (key, value) VALUES ('darkMode', '${dark}') ON CONFLICT(key) DO UPDATE SET value = excluded.value`);
    await app.driver.get(panelPage);
    await waitFor(() => app.script("return window.drawPanelTest?.report.ready === true && !!document.querySelector('[data-draw-fullscreen] canvas')"), {
      timeout: 30000,
      message: "the full-screen panel",
    });
    assert.equal(await app.script("return document.documentElement.classList.contains('dark')"), dark);
    assert.equal(await app.script("return document.querySelectorAll('[data-draw-fullscreen] button[title]').length"), KINDS.length + 2, "a strip button for every stored tab");
    await app.script(INSTALL_PROBE);
  }

  /** Shows one kind's tab from the strip and answers what its canvas drew. */
  async function show(kind) {
    await app.script("window.kindProbe.texts.length = 0; document.querySelector('[data-draw-fullscreen] button[title=\"' + arguments[0] + '\"]').click()", kind);
    await waitFor(() => app.script("return document.querySelector('[data-draw-fullscreen] [data-shown]')?.title === arguments[0]", kind), { message: `the ${kind} tab` });
    // The canvas draws in a layout effect, so a frame later the new diagram has been drawn.
    await app.driver.executeAsyncScript("requestAnimationFrame(() => requestAnimationFrame(arguments[arguments.length - 1]))");
    const drawn = await app.script(DRAWN_SHARE);
    const texts = await app.script("return window.kindProbe.texts");
    return { ...drawn, texts };
  }

  test("covers the body's top with a strip exactly as tall, whatever the root font size", async () => {
    await openPanel(false);
    const strip = await app.script(`
      const panel = document.querySelector("[data-draw-fullscreen]");
      const rect = (el) => el.getBoundingClientRect();
      return { strip: rect(panel.children[1]).height, body: rect(panel.children[0]).top, canvas: rect(panel.querySelector("canvas")).top };
    `);
    assert.deepEqual(strip, { strip: STRIP_HEIGHT, body: STRIP_HEIGHT, canvas: STRIP_HEIGHT });
  });

  for (const [theme, dark] of [
    ["light", false],
    ["dark", true],
  ]) {
    test(`draws every kind readably in the ${theme} theme`, async () => {
      await openPanel(dark);
      const faults = [];
      const lowest = [];
      for (const kind of KINDS) {
        const { share, paper, span, centred, texts } = await show(kind);
        await screenshot(app.driver, `kinds-${theme}-${kind.replace(":", "-")}`);
        if (share < 0.0002) faults.push(`${kind}: only ${(share * 100).toFixed(3)} % of the canvas is drawn on`);
        // The panel fits a drawing to itself: a small one is enlarged (up to a limit) and centred, never left in a corner.
        if (span < 0.5 && !centred) faults.push(`${kind}: the drawing spans only ${(span * 100).toFixed(0)} % of the panel, off its centre`);
        if (texts.length === 0) faults.push(`${kind}: no text drawn`);
        for (const t of texts) {
          if (ERROR_TEXTS.some((pattern) => pattern.test(t.text))) faults.push(`${kind}: draws the error text "${t.text}"`);
          if (t.contrast < MIN_CONTRAST) faults.push(`${kind}: "${t.text}" in ${t.ink} on rgb(${t.behind}) has contrast ${t.contrast.toFixed(2)}`);
        }
        const worst = texts.reduce((a, b) => (b.contrast < a.contrast ? b : a), texts[0]);
        if (worst) lowest.push(`${kind}: ${worst.contrast.toFixed(2)}, "${worst.text}" in ${worst.ink} on rgb(${worst.behind.map(Math.round)}); ${(share * 100).toFixed(2)} % drawn on paper rgb(${paper})`);
      }
      console.log(`the lowest text contrast of each kind, ${theme} theme:\n  ${lowest.join("\n  ")}`);
      assert.deepEqual(faults, []);
    });
  }
});

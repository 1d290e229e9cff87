// The knowledge graph of a student with years of points, in the real
// program: the page keeps drawing frames while the graph is laid out, and
// the layout ends. A frame watcher runs in the page from before the
// screen is opened, records the longest wait between two animation frames,
// and notes when the graph is built, when its nodes start moving to their
// laid-out places and when they have arrived.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { appUrl, privateHome, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const SUBJECTS = ["数学", "英语", "物理", "化学", "生物", "语文"];

// `count` points in six subjects, each subject a tree (every point under an
// earlier one of its subject), and one relation in ten across subjects.
function graphSql(count) {
  const subject = `CASE n % 6 ${SUBJECTS.map((name, i) => `WHEN ${i} THEN '${name}'`).join(" ")} END`;
  const points = `WITH RECURSIVE i(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM i WHERE n < ${count - 1})`;
  return [
    `${points} INSERT INTO knowledge_nodes (id, label, subject, category, mastery, description)
       SELECT 'k' || n, '知识点 ' || n, ${subject}, 'concept', n % 101, '' FROM i;`,
    `${points} INSERT INTO knowledge_edges (id, source, target, label, relation)
       SELECT 'r' || n, 'k' || (((n / 6 - 1) / 3) * 6 + n % 6), 'k' || n, '包含', 'contains' FROM i WHERE n >= 6;`,
    `${points} INSERT INTO knowledge_edges (id, source, target, label, relation)
       SELECT 'x' || n, 'k' || n, 'k' || ((n * 7 + 1) % ${count}), '相关', 'related' FROM i WHERE n % 10 = 0;`,
  ].join("\n");
}

// Started before the screen is opened; it lives as long as the document.
const WATCH_FRAMES = `
  const watch = (window.__frames = { longest: 0, duringLayout: 0, frames: 0, framesWhilePlacing: 0 });
  let last = performance.now();
  function tick() {
    const now = performance.now();
    const gap = now - last;
    last = now;
    watch.frames++;
    watch.longest = Math.max(watch.longest, gap);
    if (watch.builtAt !== undefined && watch.arrivedAt === undefined) watch.duringLayout = Math.max(watch.duringLayout, gap);
    if (watch.builtAt !== undefined && watch.movingAt === undefined) watch.framesWhilePlacing++;
    const cy = document.querySelector("[data-knowledge-graph]")?._cyreg?.cy;
    if (watch.graph && watch.graph.container()?.dataset.layout === "static" && watch.staticAt === undefined) watch.staticAt = now;
    if (watch.afterZoom) watch.afterZoom.push(gap);
    if (cy && !watch.graph) {
      watch.graph = cy;
      watch.builtAt = now;
      watch.nodes = cy.nodes().length;
      cy.one("layoutstart", () => (watch.movingAt = performance.now()));
      cy.one("layoutstop", () => (watch.arrivedAt = performance.now()));
    }
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);`;

const figures = `const w = window.__frames; return { longest: w.longest, duringLayout: w.duringLayout, frames: w.frames, framesWhilePlacing: w.framesWhilePlacing,
  nodes: w.nodes, moved: w.movingAt !== undefined, placing: w.movingAt - w.builtAt, arriving: w.arrivedAt - w.builtAt }`;

describe("a large knowledge graph", { timeout: 300000 }, () => {
  let app;
  let home;

  async function openWith(count, { until = "window.__frames.arrivedAt !== undefined" } = {}) {
    home = privateHome();
    const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
    app = await startSession({ home });
    // The graph library builds and first draws a large graph in one task of
    // the page, which can hold the page longer than the harness's 10 s for a
    // script: a script that waits that long loses the driver's session.
    await app.driver.manage().setTimeouts({ script: 120000, pageLoad: 15000, implicit: 0 });
    await waitForSchema(database);
    await sqlite(database, graphSql(count));
    await app.driver.get(`${appUrl}/tasks`);
    await waitForPage(app.driver);
    await app.script(WATCH_FRAMES);
    // The router follows the history, so the screen opens in the same
    // document, under the watcher.
    await app.script("history.pushState(null, '', '/knowledge'); dispatchEvent(new PopStateEvent('popstate'))");
    await waitFor(() => app.script(`return ${until}`), {
      timeout: 180000,
      interval: 250,
      message: "the laid-out graph",
    });
    return app.script(figures);
  }

  after(async () => {
    await app?.stop();
    home?.remove();
  });

  // A layout run in one go gives the page one frame, or none, until it ends;
  // laid out in slices the page draws frame after frame meanwhile. The time
  // bound is generous against the two seconds aimed at, for a loaded machine
  // with two cores; the figures are printed for comparison.
  test("1,500 points: the page keeps drawing frames while the graph is laid out, and the layout ends", async () => {
    const seen = await openWith(1500);
    console.log("1,500 points:", JSON.stringify(seen));
    assert.equal(seen.nodes, 1500);
    assert.ok(seen.framesWhilePlacing >= 5, `${seen.framesWhilePlacing} frames drawn while the layout placed the nodes`);
    assert.ok(seen.placing < 20000, `the layout took ${seen.placing} ms to place the nodes`);
    const zoomed = await app.script(
      "const cy = window.__frames.graph; const z = cy.zoom(); cy.zoom({ level: z * 1.2, renderedPosition: { x: cy.width() / 2, y: cy.height() / 2 } }); return cy.zoom() / z",
    );
    assert.ok(Math.abs(zoomed - 1.2) < 1e-9);
    await app.stop();
    home.remove();
    app = undefined;
    home = undefined;
  });

  // Too large to build and draw at once, the graph is shown one subject at a
  // time: the first subject's points are laid out like a graph of their
  // number, and choosing another subject shows its points.
  test("7,500 points in six subjects: shown one subject at a time, laid out, and another subject when chosen", async () => {
    const seen = await openWith(7500);
    console.log("7,500 points:", JSON.stringify(seen));
    assert.equal(seen.nodes, 1250);
    assert.ok(seen.placing < 20000, `the layout took ${seen.placing} ms to place the nodes`);
    const shown = `const cy = document.querySelector("[data-knowledge-graph]")?._cyreg?.cy;
      const pressed = [...document.querySelectorAll('[aria-label="按科目显示"] button[aria-pressed="true"]')].map((b) => b.textContent);
      return cy && { subjects: [...new Set(cy.nodes().map((n) => n.data("subject")))], nodes: cy.nodes().length, pressed }`;
    const first = await app.script(shown);
    assert.equal(first.subjects.length, 1);
    assert.deepEqual(first.pressed, [`${first.subjects[0]} 1250`]);
    const other = SUBJECTS.find((subject) => subject !== first.subjects[0]);
    await app.script(`[...document.querySelectorAll('[aria-label="按科目显示"] button')].find((b) => b.textContent === ${JSON.stringify(`${other} 1250`)}).click()`);
    const next = await waitFor(
      async () => {
        const now = await app.script(shown);
        return now?.subjects.length === 1 && now.subjects[0] === other && now;
      },
      { timeout: 60000, interval: 250, message: `the points of ${other}` },
    );
    assert.equal(next.nodes, 1250);
    assert.deepEqual(next.pressed, [`${other} 1250`]);
  });
});

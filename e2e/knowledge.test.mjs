// The knowledge screen in the real program: the seed graph drawn with its
// mastery borders and sizes, the toolbar's zoom, a node added from the dialog
// and a node deleted with its relations, both kept across a restart; and the
// mind maps' colours, deletions, collapsing and quick edits kept across a
// restart, and a node's buttons reached by a hand-moved pointer and by the
// keyboard.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { appUrl, privateHome, screenshot, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const GREEN = "rgb(16,185,129)";
const AMBER = "rgb(245,158,11)";
const RED = "rgb(239,68,68)";

describe("knowledge screen", { timeout: 240000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let app;

  const button = (name) => app.find(By.css(`button[aria-label="${name}"]`));
  const graph = "document.querySelector('[data-knowledge-graph]')._cyreg.cy";
  const graphNodes = () => app.script(`return ${graph}.nodes().map(n => n.id()).sort()`);
  const storedRoot = async () => JSON.parse((await sqlite(database, "SELECT root FROM mindmaps WHERE id = 'mm1'"))[0].root);
  const treeIds = (node) => [node.id, ...node.children.flatMap(treeIds)];
  const findNode = (node, id) => (node.id === id ? node : node.children.map((child) => findNode(child, id)).find(Boolean));

  async function start() {
    app = await startSession({ home });
    await waitForSchema(database);
    // A first start without an AI model opens the onboarding, once per window.
    await waitFor(async () => (await app.path()) === "/onboarding", { timeout: 15000, message: "the first start's onboarding" });
  }

  async function restart() {
    await app.stop();
    await start();
  }

  // The graph is built when the screen shows it, and its force layout starts
  // 100 ms later and moves the nodes for a while; the test listens for the
  // layout's end from the first moment it sees the graph.
  async function openGraph() {
    await app.driver.get(`${appUrl}/knowledge`);
    await waitForPage(app.driver);
    await waitFor(
      () =>
        app.script(`const cy = document.querySelector('[data-knowledge-graph]')?._cyreg?.cy;
           if (!cy || cy.nodes().length === 0) return false;
           if (!cy.scratch('_e2e')) { cy.scratch('_e2e', { stopped: false }); cy.one('layoutstop', () => (cy.scratch('_e2e').stopped = true)); }
           return true;`),
      { timeout: 30000, message: "the graph" },
    );
  }

  const layoutSettled = () =>
    waitFor(() => app.script(`return ${graph}.scratch('_e2e').stopped`), { timeout: 60000, message: "the layout to end" });

  // A real press on a node where the canvas draws it.
  async function pressNode(id) {
    const at = await app.script(`const r = document.querySelector('[data-knowledge-graph]').getBoundingClientRect(); const p = ${graph}.$id(arguments[0]).renderedPosition(); return { x: Math.round(r.left + p.x), y: Math.round(r.top + p.y) }`, id);
    await app.driver.actions().move({ x: at.x, y: at.y, origin: "viewport" }).click().perform();
  }

  async function openMindmaps() {
    await app.driver.get(`${appUrl}/knowledge`);
    await waitForPage(app.driver);
    await (await app.find(By.xpath("//button[@role='tab'][normalize-space()='思维导图']"))).click();
    await app.find(By.css("[data-mindmap-node=root]"));
  }

  async function hoverNode(id) {
    await app.driver.actions().move({ origin: await app.find(By.css(`[data-mindmap-node="${id}"]`)) }).perform();
  }

  before(start);
  after(async () => {
    await app?.stop();
    home.remove();
  });

  test("draws the seed graph with its borders and sizes by mastery, and the subject fills", async () => {
    await openGraph();
    // A node written after the seed, shown when the graph is built again.
    await sqlite(database, "INSERT INTO knowledge_nodes (id, label, subject, category, mastery, description) VALUES ('c9', '氧化还原', '化学', 'concept', 100, '')");
    await openGraph();
    assert.deepEqual(await graphNodes(), ["c9", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"]);
    const look = await app.script(`return Object.fromEntries(${graph}.nodes().map(n => [n.id(), [n.style('border-color'), n.width(), n.style('background-color')]]))`);
    const borders = Object.fromEntries(Object.entries(look).map(([id, [border]]) => [id, border]));
    assert.deepEqual(borders, { n1: AMBER, n2: AMBER, n3: RED, n4: GREEN, n5: GREEN, n6: AMBER, n7: RED, n8: RED, c9: GREEN });
    assert.equal(look.n5[1], 47);
    assert.equal(look.n8[1], 37);
    assert.equal(look.c9[1], 50);
    assert.equal(look.c9[2], GREEN);
    assert.equal(look.n1[2], "rgb(59,130,246)");
    await layoutSettled();
    await screenshot(app.driver, "knowledge-graph");
  });

  test("zooming in and then out leaves 0.96 of the zoom", async () => {
    const zoom = () => app.script(`return ${graph}.zoom()`);
    const before = await zoom();
    await (await button("放大")).click();
    await waitFor(async () => Math.abs((await zoom()) - before * 1.2) < 1e-9, { message: "the zoom in" });
    await (await button("缩小")).click();
    await waitFor(async () => Math.abs((await zoom()) - before * 0.96) < 1e-9, { message: `the zoom out from ${before} (now ${await zoom()})` });
    await (await button("适应画布")).click();
  });

  test("a node added from the dialog and a deleted node with its relations stay so after a restart", async () => {
    assert.equal(await (await button("删除节点")).isEnabled(), false);
    await (await button("添加知识节点")).click();
    await (await app.find(By.css("input[placeholder='e.g. 三角函数']"))).sendKeys("  三角函数  ");
    await (await app.find(By.xpath("//button[normalize-space()='添加']"))).click();
    const added = await waitFor(async () => (await sqlite(database, "SELECT id, label, subject, category, mastery FROM knowledge_nodes WHERE label = '三角函数'"))[0], {
      message: "the stored node",
    });
    assert.match(added.id, /^n\d+$/);
    assert.deepEqual({ ...added, id: undefined }, { id: undefined, label: "三角函数", subject: "Other", category: "concept", mastery: 50 });
    await waitFor(async () => (await graphNodes()).includes(added.id), { message: "the node on the graph" });

    await layoutSettled();
    await pressNode("n1");
    await app.find(By.xpath("//h3[normalize-space()='定语从句']"));
    await waitFor(async () => (await button("删除节点")).isEnabled(), { message: "the delete button" });
    await (await button("删除节点")).click();
    await waitFor(async () => !(await graphNodes()).includes("n1"), { message: "n1 off the graph" });
    assert.deepEqual(await app.script(`return ${graph}.edges().map(e => e.id()).sort()`), ["e3", "e4", "e5", "e7"]);
    await waitFor(async () => (await sqlite(database, "SELECT id FROM knowledge_nodes WHERE id = 'n1'")).length === 0, { message: "n1 deleted" });
    assert.deepEqual(await sqlite(database, "SELECT id FROM knowledge_edges ORDER BY id"), [{ id: "e3" }, { id: "e4" }, { id: "e5" }, { id: "e7" }]);

    await restart();
    await openGraph();
    assert.deepEqual(await graphNodes(), [added.id, "c9", "n2", "n3", "n4", "n5", "n6", "n7", "n8"].sort());
    assert.deepEqual(await app.script(`const n = ${graph}.$id(arguments[0]); return [n.data('label'), n.data('subject'), n.data('mastery')]`, added.id), ["三角函数", "Other", 50]);
  });

  // Every expanded node's line runs from its pill down to a bar in its
  // colour, the bar runs from its first child's line to its last one's, and
  // each child's line runs from the bar down to the child's pill; measured
  // where the web view draws them, within a pixel and a half.
  const CONNECTOR_FAULTS = `
    const near = (a, b) => Math.abs(a - b) <= 1.5;
    const mid = (r) => (r.left + r.right) / 2;
    const faults = [];
    for (const pill of document.querySelectorAll("[data-mindmap-node]")) {
      const id = pill.dataset.mindmapNode;
      const column = pill.parentElement.parentElement;
      const down = column.querySelector(":scope > [data-connector=down]");
      if (!down) continue;
      const p = pill.getBoundingClientRect();
      const d = down.getBoundingClientRect();
      if (!near(d.top, p.bottom) || !near(mid(d), mid(p))) faults.push(id + ": line under the pill");
      const children = [...down.nextElementSibling.children];
      const ups = children.map((child) => child.querySelector(":scope > [data-connector=up]").getBoundingClientRect());
      children.forEach((child, i) => {
        const childPill = child.querySelector("[data-mindmap-node]").getBoundingClientRect();
        if (!near(ups[i].top, d.bottom) || !near(ups[i].bottom, childPill.top) || !near(mid(ups[i]), mid(childPill)))
          faults.push(id + ": line to child " + i);
      });
      if (children.length < 2) continue;
      const bars = children.map((child) => child.querySelector(":scope > [data-connector=bar]").getBoundingClientRect()).sort((a, b) => a.left - b.left);
      if (bars.some((bar) => !near(bar.top, d.bottom))) faults.push(id + ": bar height");
      if (!near(bars[0].left, ups[0].left) || !near(bars[bars.length - 1].right, ups[ups.length - 1].right)) faults.push(id + ": bar ends");
      for (let i = 1; i < bars.length; i++) if (!near(bars[i].left, bars[i - 1].right)) faults.push(id + ": gap in the bar");
      if (mid(d) < bars[0].left || mid(d) > bars[bars.length - 1].right) faults.push(id + ": line beside the bar");
    }
    return faults;`;

  test("the seed mind map joins every node to its children", async () => {
    await openMindmaps();
    assert.equal(await app.script("return document.querySelectorAll('[data-connector=up]').length"), 12);
    assert.deepEqual(await app.script(CONNECTOR_FAULTS), []);
  });

  test("the seed mind map draws its depths, keeps its root, and deletes a subtree", async () => {
    await openMindmaps();
    const fill = (id) => app.script("return getComputedStyle(document.querySelector(`[data-mindmap-node=\"${arguments[0]}\"]`)).backgroundColor", id);
    const fills = {};
    for (const id of ["root", "c1", "c2", "c3", "c1a", "c2b", "c3b"]) fills[id] = await fill(id);
    assert.deepEqual(fills, {
      root: "rgb(59, 130, 246)",
      c1: "rgb(59, 130, 246)",
      c2: "rgb(139, 92, 246)",
      c3: "rgb(16, 185, 129)",
      c1a: "rgb(16, 185, 129)",
      c2b: "rgb(16, 185, 129)",
      c3b: "rgb(16, 185, 129)",
    });
    await screenshot(app.driver, "knowledge-mindmap");

    await hoverNode("root");
    await (await button("删除节点")).click();
    await hoverNode("c1");
    await (await button("删除节点")).click();
    await waitFor(async () => !treeIds(await storedRoot()).includes("c1"), { message: "c1 deleted" });
    assert.deepEqual(treeIds(await storedRoot()), ["root", "c2", "c2a", "c2b", "c2c", "c3", "c3a", "c3b"]);
    await waitFor(async () => (await app.driver.findElements(By.css("[data-mindmap-node=c1]"))).length === 0, { message: "c1 off the screen" });
    assert.deepEqual(await app.script("return [...document.querySelectorAll('[data-mindmap-node]')].map(n => n.dataset.mindmapNode)"), [
      "root", "c2", "c2a", "c2b", "c2c", "c3", "c3a", "c3b",
    ]);
  });

  test("a pointer moved by hand from a pill reaches its buttons, and the keyboard adds and deletes", async () => {
    const pillOf = (label) => app.find(By.xpath(`//button[@data-mindmap-node][normalize-space()='${label}']`));
    const centre = (element) => app.script("const r = arguments[0].getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }", element);
    const childLabels = async (id) => findNode(await storedRoot(), id).children.map((child) => child.label);
    // A hand crosses the gap in small moves, each one seen by the page; a
    // single jump would land on the button without ever leaving the pill.
    async function pressByHand(label, buttonName) {
      const pill = await pillOf(label);
      await app.script("arguments[0].scrollIntoView({ block: 'center', inline: 'center' })", pill);
      const from = await centre(pill);
      await app.driver.actions().move({ ...from, origin: "viewport" }).perform();
      const target = await app.find(By.xpath(`//button[@data-mindmap-node][normalize-space()='${label}']/following-sibling::div/button[@aria-label='${buttonName}']`));
      const to = await centre(target);
      const steps = Math.ceil(Math.hypot(to.x - from.x, to.y - from.y) / 4);
      let moves = app.driver.actions();
      for (let step = 1; step <= steps; step++) {
        const x = Math.round(from.x + ((to.x - from.x) * step) / steps);
        const y = Math.round(from.y + ((to.y - from.y) * step) / steps);
        moves = moves.move({ x, y, origin: "viewport" });
      }
      await moves.perform();
      const under = await app.script(
        "const b = document.elementFromPoint(arguments[0], arguments[1])?.closest('button'); return b ? [b.getAttribute('aria-label'), b.parentElement.previousElementSibling?.textContent] : null",
        to.x,
        to.y,
      );
      assert.deepEqual(under, [buttonName, label], `the ${buttonName} button of ${label} under the pointer at the end of its way`);
      await app.driver.actions().press().release().perform();
    }

    await pressByHand("逗号分隔", "添加子节点");
    await (await app.find(By.css("input[placeholder='节点名称']"))).sendKeys("指人", Key.ENTER);
    await waitFor(async () => (await childLabels("c3a")).join() === "指人", { message: "the child added by the pointer" });
    await pressByHand("指人", "删除节点");
    await waitFor(async () => (await childLabels("c3a")).length === 0, { message: "the child deleted by the pointer" });

    await app.script("arguments[0].focus()", await pillOf("逗号分隔"));
    await app.driver.actions().sendKeys(Key.TAB).perform();
    assert.equal(await app.script("return document.activeElement.getAttribute('aria-label')"), "添加子节点");
    await app.driver.actions().sendKeys(Key.ENTER).perform();
    await (await app.find(By.css("input[placeholder='节点名称']:focus"))).sendKeys("键盘", Key.ENTER);
    await waitFor(async () => (await childLabels("c3a")).join() === "键盘", { message: "the child added from the keyboard" });
    await app.script("arguments[0].focus()", await pillOf("键盘"));
    await app.driver.actions().sendKeys(Key.DELETE).perform();
    await waitFor(async () => (await childLabels("c3a")).length === 0, { message: "the child deleted from the keyboard" });
  });

  test("a collapsed node, five quick children and a quickly typed title stay after a restart", async () => {
    await (await app.find(By.css("[data-mindmap-node=c2]"))).click();
    await app.find(By.xpath("//button[normalize-space()='3 items']"));
    await waitFor(async () => findNode(await storedRoot(), "c2").collapsed === true, { message: "c2 stored collapsed" });

    const names = ["一", "二", "三", "四", "五"];
    for (const name of names) {
      await hoverNode("c3");
      await (await button("添加子节点")).click();
      await (await app.find(By.css("input[placeholder='节点名称']"))).sendKeys(name, Key.ENTER);
    }
    const added = async () => findNode(await storedRoot(), "c3").children.map((child) => child.label);
    await waitFor(async () => (await added()).length === 7, { message: "the five children stored" });
    assert.deepEqual(await added(), ["逗号分隔", "不能用that", ...names]);

    const title = await app.find(By.css("input[aria-label='标题']"));
    await title.sendKeys(Key.END, "abcdefghijkl");
    await waitFor(async () => (await sqlite(database, "SELECT title FROM mindmaps WHERE id = 'mm1'"))[0].title === "定语从句abcdefghijkl", {
      message: "the whole title stored",
    });

    await restart();
    await openMindmaps();
    await app.find(By.xpath("//button[normalize-space()='3 items']"));
    assert.equal(await (await app.find(By.css("input[aria-label='标题']"))).getAttribute("value"), "定语从句abcdefghijkl");
    const shown = await app.script("return [...document.querySelectorAll('[data-mindmap-node]')].map(n => n.textContent)");
    assert.deepEqual(shown, ["定语从句", "关系副词", "非限定性", "逗号分隔", "不能用that", ...names]);
    await screenshot(app.driver, "knowledge-mindmap-edited");
  });

  test("a node renamed by a double click and one renamed from its menu stay so after a restart", async () => {
    const pill = (id) => app.find(By.css(`[data-mindmap-node="${id}"]`));
    await app.script("arguments[0].scrollIntoView({ block: 'center', inline: 'center' })", await pill("c3a"));
    await app.driver.actions().doubleClick(await pill("c3a")).perform();
    // The field starts with the whole label selected, so typing replaces it.
    await app.find(By.css("input[aria-label='节点名称']:focus"));
    await app.driver.actions().sendKeys("用逗号隔开", Key.ENTER).perform();
    await waitFor(async () => findNode(await storedRoot(), "c3a").label === "用逗号隔开", { message: "the child renamed by a double click" });

    // The page's own menu opens on the contextmenu event, sent here by the
    // page: a context click driven through the automation also opens the web
    // view's native menu, which takes the keyboard.
    await app.script(
      "const r = arguments[0].getBoundingClientRect(); arguments[0].dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: r.left + 5, clientY: r.top + 5 }))",
      await pill("c3"),
    );
    await (await app.find(By.xpath("//button[@role='menuitem'][normalize-space()='重命名']"))).click();
    await app.find(By.css("input[aria-label='节点名称']:focus"));
    await app.driver.actions().sendKeys("非限定性定语从句", Key.ENTER).perform();
    await waitFor(async () => findNode(await storedRoot(), "c3").label === "非限定性定语从句", { message: "the node renamed from its menu" });

    await restart();
    await openMindmaps();
    assert.equal(await (await pill("c3")).getText(), "非限定性定语从句");
    assert.equal(await (await pill("c3a")).getText(), "用逗号隔开");
  });

  test("a tree wider than the window scrolls so that every node's buttons can be reached", async () => {
    const children = Array.from({ length: 14 }, (_, i) => ({ id: `w${i}`, label: `第${i + 1}个很长的分支节点名称`, children: [] }));
    children[13].children = [{ id: "w13a", label: "最右边的叶子节点", children: [] }];
    const root = JSON.stringify({ id: "root", label: "宽树", children });
    await sqlite(database, `INSERT INTO mindmaps (id, title, root, created_at, updated_at) VALUES ('wide', '宽树', '${root}', '2030-01-01T00:00:00.000Z', '2030-01-01T00:00:00.000Z')`);
    await openMindmaps();
    await app.find(By.css("[data-mindmap-node=w13a]"));
    assert.ok(await app.script("const a = document.querySelector('[data-mindmap-area]'); return a.scrollWidth > a.clientWidth"), "the tree is wider than its area");
    assert.deepEqual(await app.script(CONNECTOR_FAULTS), []);

    // As a student would: scroll until the node and the room to its right
    // are in view (as far as the map scrolls), put the pointer on the node,
    // and find its buttons inside the visible area, under the pointer's reach.
    const reach = `const [id] = arguments; const area = document.querySelector('[data-mindmap-area]');
      const pill = document.querySelector('[data-mindmap-node="' + id + '"]');
      const a = area.getBoundingClientRect(); const p = pill.getBoundingClientRect();
      area.scrollLeft += p.right + 112 - a.right;
      area.scrollTop += p.bottom + 8 - a.bottom;`;
    const inView = `const [id] = arguments; const a = document.querySelector('[data-mindmap-area]').getBoundingClientRect();
      const pill = document.querySelector('[data-mindmap-node="' + id + '"]');
      return [...pill.parentElement.querySelectorAll('button[aria-label]')].map((b) => {
        const r = b.getBoundingClientRect(); const x = (r.left + r.right) / 2; const y = (r.top + r.bottom) / 2;
        return r.left >= a.left && r.right <= a.right && r.top >= a.top && r.bottom <= a.bottom && document.elementFromPoint(x, y)?.closest('button') === b;
      });`;
    const ids = ["root", ...children.map((child) => child.id), "w13a"];
    const unreachable = [];
    // The pointer leaves the map before each node: a pointer that stays put
    // while the map scrolls under it is not seen entering what comes under it.
    const away = () => app.driver.actions().move({ x: 5, y: 5, origin: "viewport" }).perform();
    for (const id of ids) {
      await away();
      await app.script(reach, id);
      await app.driver.actions().move({ origin: await app.find(By.css(`[data-mindmap-node="${id}"]`)) }).perform();
      const seen = await app.script(inView, id);
      if (seen.length !== 2 || !seen.every(Boolean)) unreachable.push(`${id}: ${JSON.stringify(seen)}`);
    }
    assert.deepEqual(unreachable, []);

    await away();
    await app.script(reach, "w13a");
    await app.driver.actions().move({ origin: await app.find(By.css("[data-mindmap-node=w13a]")) }).perform();
    const add = await app.find(By.xpath("//button[@data-mindmap-node='w13a']/following-sibling::div/button[@aria-label='添加子节点']"));
    await app.driver.actions().move({ origin: add }).press().release().perform();
    await app.find(By.css("input[placeholder='节点名称']:focus"));
    await app.driver.actions().sendKeys("末端", Key.ENTER).perform();
    const stored = async () => JSON.parse((await sqlite(database, "SELECT root FROM mindmaps WHERE id = 'wide'"))[0].root);
    await waitFor(async () => findNode(await stored(), "w13a").children.map((child) => child.label).join() === "末端", { message: "the child of the rightmost leaf" });
    await screenshot(app.driver, "knowledge-mindmap-wide");
  });
});

// Git sync in the real program: one computer fills the "云同步" panel with a
// new, empty repository on a loopback git server (HTTPS, Basic
// authentication, a certificate authority that only the program's environment
// trusts), tests the connection and pushes; the real git program clones what
// it pushed; a second computer (a fresh home) pulls and shows the rows.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { By } from "selenium-webdriver";
import { pageModule } from "../bench/makeDatabase.mjs";
import { startGitServer } from "../tests/fixtures/gitServer.mjs";
import { appUrl, SCHEMA_VERSION, screenshot, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const run = promisify(execFile);
const TOKEN = "tok-e2e-51c0d9a2";
const TITLE = "背诵《岳阳楼记》";
const CATEGORY = "语文";
// The table files a push writes: one per table the page declares synced.
const SYNCED_FILES = (await pageModule("ui/data/tables.ts")).TABLES.filter((table) => table.synced)
  .map((table) => `${table.name}.sql`)
  .sort();

describe("git sync", { timeout: 300000 }, () => {
  let git;
  let app;

  before(async () => {
    git = await startGitServer(TOKEN);
    git.createRepo("notes");
  });
  after(async () => {
    await app?.stop();
    await git?.stop();
  });

  // A program whose HTTP client trusts the git server's certificate authority.
  async function openSettings() {
    app = await startSession({ env: { SSL_CERT_FILE: git.caFile } });
    await app.driver.get(`${appUrl}/settings`);
    await waitForPage(app.driver);
    await waitFor(() => app.driver.findElement(By.xpath("//h2[normalize-space()='云同步']")), { message: "the sync panel" });
    return app.driver;
  }

  const button = (driver, text) => driver.findElement(By.xpath(`//button[normalize-space()='${text}']`));
  async function click(driver, element) {
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await element.click();
  }
  const pageText = (driver) => driver.executeScript("return document.body.innerText");
  // The panel's own status and error lines, for a failure's message.
  const waitForText = (driver, text, timeout = 60000) =>
    waitFor(async () => (await pageText(driver)).includes(text), { timeout, message: `the text "${text}"` }).catch(async (error) => {
      const status = await driver.executeScript("return [...document.querySelectorAll('[aria-live], [role=status]')].map((e) => e.textContent).join(' | ')");
      throw new Error(`${error.message}; status now: ${status}`);
    });

  // Switches sync on and fills the address and the token; the test button is
  // enabled once the token is stored in protected form.
  async function configure(driver) {
    await click(driver, await driver.findElement(By.css("button[aria-labelledby='setting-syncEnabled']")));
    await click(driver, await waitFor(() => button(driver, "我已了解风险，继续"), { message: "the risk dialog" }));
    await (await waitFor(() => driver.findElement(By.id("仓库地址")), { message: "the address field" })).sendKeys(git.url("notes"));
    await driver.findElement(By.id("访问令牌")).sendKeys(TOKEN);
    const testButton = await button(driver, "测试连接");
    await waitFor(() => testButton.isEnabled(), { message: "the test button to be enabled" });
    return testButton;
  }

  test("the first sync into an empty repository writes every data file", async () => {
    const driver = await openSettings();
    const database = join(app.home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
    await waitForSchema(database);
    await sqlite(
      database,
      `INSERT INTO tasks (id, title, category, created_at, updated_at) VALUES ('t-e2e', '${TITLE}', '${CATEGORY}', '2026-01-05T08:00:00.000Z', '2026-01-05T08:00:00.000Z')`,
    );
    const testButton = await configure(driver);
    await click(driver, testButton);
    await waitForText(driver, "已连接（空仓库）");
    await waitForText(driver, "连接成功：远程仓库为空，首次同步将写入本地数据");
    await click(driver, await button(driver, "立即同步"));
    await waitForText(driver, "同步完成");
    await waitForText(driver, "最后同步：");
    await screenshot(driver, "sync-pushed");
    assert.ok(git.authorizations.length > 0);

    const dir = mkdtempSync(join(tmpdir(), "quenlow-e2e-clone-"));
    try {
      await run("git", ["clone", "--quiet", git.repoPath("notes"), dir]);
      assert.deepEqual(readdirSync(join(dir, "data")).filter((name) => name.endsWith(".sql")).sort(), SYNCED_FILES);
      assert.match(readFileSync(join(dir, "data/tasks.sql"), "utf8"), new RegExp(`VALUES \\('t-e2e', '${TITLE}'`));
      const metadata = JSON.parse(readFileSync(join(dir, "data/metadata.json"), "utf8"));
      assert.equal(metadata.schemaVersion, SCHEMA_VERSION);
      const { stdout: log } = await run("git", ["log", "-p"], { cwd: dir });
      assert.ok(!log.includes(TOKEN), "the token is in the repository");
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    await app.stop();
    app = undefined;
  });

  test("another computer pulls the rows and shows them", async () => {
    const driver = await openSettings();
    const database = join(app.home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
    await waitForSchema(database);
    assert.deepEqual(await sqlite(database, "SELECT id FROM tasks"), []);
    await configure(driver);
    await click(driver, await button(driver, "拉取远程数据"));
    await click(driver, await waitFor(() => button(driver, "开始拉取"), { message: "the strategy dialog" }));
    await waitForText(driver, "最后同步：");
    // The sidebar reads the tasks again after the pull, without a restart.
    await waitFor(() => driver.findElement(By.css(`[role=group][aria-label='${CATEGORY}']`)), { message: "the pulled task's group in the sidebar" });
    await screenshot(driver, "sync-pulled");
    await driver.get(`${appUrl}/tasks`);
    await waitForPage(driver);
    await waitForText(driver, TITLE);
    assert.deepEqual(await sqlite(database, "SELECT title, category FROM tasks"), [{ title: TITLE, category: CATEGORY }]);
  });
});

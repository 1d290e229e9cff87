// End-to-end harness: starts the real program (directly, or driven by
// WebKitWebDriver) with a private XDG home, and reads the window and the tray
// from the X server and the session bus. Every wait here is bounded.
//
//   const app = await startSession();        // {driver, home, pid, stop()} and the page's readers:
//   await app.script(js, ...args);           //   runs js in the page, args as its `arguments`
//   await app.find(locator);                 //   the first element found, waited for
//   await app.waitForElement(css, opts);     //   until an element matches css (opts as waitFor's)
//   await app.text(css); await app.path();   //   an element's text, the route's path
//   await app.click(element);                //   scrolled to the middle of the view, then clicked (or a promise of one)
//   const run = await startProgram({env});   // {child, pid, home, stderr(), exited, stop()}
//   const run = await startDrivenProgram();  // startProgram's, with a driver attached to its page and its readers
//   await waitFor(() => condition, {timeout, message});
//   const win = await findWindow(pid);       // X window id of the visible "Quenlow" window
//   await geometry(win); await isMapped(win); await closeWindow(win);
//   const tray = await trayMenu(pid); await tray.click("显示窗口");
//   const host = await startTrayHost();      // a desktop tray on the session bus, until host.stop()
//   startProgram({trayHost: true})           // the same, for the life of the program (also startSession)
//   await screenshot(driver, "name");        // e2e/screenshots/name.png
//   ownLines(run.stderr());                  // the program's own lines, without engine warnings
import { spawn, execFile } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { Builder } from "selenium-webdriver";

const run = promisify(execFile);
export const repo = join(dirname(fileURLToPath(import.meta.url)), "..");
export const program = join(repo, "build", "quenlow");
// The same program with the test pages (dist-testing/) in its asset table, for
// the tests and benchmarks that open them: startSession({ binary: testingProgram }).
export const testingProgram = join(repo, "build", "quenlow-testing");
export const appUrl = "quenlow://localhost";
const screenshots = join(repo, "e2e", "screenshots");

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(check, { timeout = 10000, interval = 100, message = "condition" } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) {
      throw new Error(`timed out after ${timeout} ms waiting for ${message}${last ? `: ${last.message || last.name}` : ""}`);
    }
    await sleep(interval);
  }
}

// Runs one statement on a database file with the sqlite3 tool and answers
// its rows.
export async function sqlite(file, statement) {
  const { stdout } = await run("sqlite3", ["-json", file, statement]);
  return stdout.trim() ? JSON.parse(stdout) : [];
}

// The statements that make the scripted AI server at `baseUrl` the active
// model (key "sk-e2e"), for a test to run before its own.
export function scriptedModelSql(baseUrl) {
  const key = Buffer.from("sk-e2e").toString("base64");
  return (
    "INSERT INTO models (id, name, model_name, base_url, api_key_encoded, enabled, connection_status, context_window, provider_kind) VALUES " +
    `('m-script', '脚本模型', 'script-model', '${baseUrl}', '${key}', 1, 'connected', 8000, 'ollama');` +
    "INSERT INTO settings (key, value) VALUES ('activeModelId', 'm-script');"
  );
}

// The version the program brings a database to, as the page's schema declares it.
export const SCHEMA_VERSION = Number(
  /export const SCHEMA_VERSION = (\d+);/.exec(readFileSync(join(repo, "ui", "data", "schema.ts"), "utf8"))[1],
);

// Waits until the program has brought the database file to the current schema.
export function waitForSchema(file) {
  return waitFor(async () => (await sqlite(file, "SELECT MAX(version) AS v FROM migrations"))[0]?.v === SCHEMA_VERSION, {
    timeout: 15000,
    message: "the schema",
  });
}

// A private home: the program's data, configuration, cache and runtime
// folders live in a fresh temporary folder. The keyring daemon keeps its own
// XDG_DATA_HOME; the program reaches it over the session bus.
export function privateHome() {
  const root = mkdtempSync(join(tmpdir(), "quenlow-e2e-"));
  const env = {
    HOME: join(root, "home"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
    NO_AT_BRIDGE: "1",
    // The web view's helper processes may outlive the program for a moment;
    // without a shader cache they write nothing into the home meanwhile.
    MESA_SHADER_CACHE_DISABLE: "true",
  };
  for (const folder of Object.values(env).filter((v) => v.startsWith(root))) mkdirSync(folder, { mode: 0o700 });
  return { root, env, remove: () => rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }) };
}

function requireDisplay() {
  if (!process.env.DISPLAY) throw new Error("no DISPLAY: run the end-to-end tests through scripts/with-display");
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function collect(stream) {
  let text = "";
  stream.setEncoding("utf8");
  stream.on("data", (chunk) => (text += chunk));
  return () => text;
}

// The lines a program wrote, without the web engine's helper processes'
// warnings (they share its standard error) and blank lines.
export function ownLines(text) {
  return text.split("\n").filter((line) => line !== "" && !/^\*\* \(WebKit\w*Process:\d+\)/.test(line));
}

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function exitOf(child) {
  return new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
}

async function stopChild(child, exited, timeout = 5000) {
  if (child.exitCode !== null || child.signalCode !== null) return exited;
  child.kill("SIGTERM");
  const result = await Promise.race([exited, sleep(timeout).then(() => null)]);
  if (result) return result;
  child.kill("SIGKILL");
  return exited;
}

// A stand-in for the desktop's tray: a StatusNotifier watcher with one host
// registered, on the session bus of the tests. Without one, closing the
// program's window quits it, since nothing could bring the window back.
export async function startTrayHost() {
  const child = spawn(join(repo, "build", "quenlow-tray-host"), [], { stdio: ["ignore", "pipe", "pipe"] });
  const stdout = collect(child.stdout);
  const stderr = collect(child.stderr);
  const exited = exitOf(child);
  const ready = await Promise.race([
    waitFor(() => stdout().includes("ready"), { timeout: 10000, message: "the tray host to own its name" }),
    exited.then(() => {
      throw new Error(`the tray host ended: ${stderr()}`);
    }),
  ]).catch(async (error) => {
    await stopChild(child, exited);
    throw error;
  });
  return { ready, stop: () => stopChild(child, exited) };
}

// Starts the program itself (not through the driver), so that its exit code
// and standard error can be read. A given `home` (from privateHome) is kept
// when the program stops; `trayHost` runs a tray host as long as the program.
export async function startProgram({ args = [], env = {}, home: givenHome, trayHost = false } = {}) {
  requireDisplay();
  const home = givenHome ?? privateHome();
  const tray = trayHost ? await startTrayHost() : null;
  const child = spawn(program, args, { env: { ...process.env, ...home.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  const stdout = collect(child.stdout);
  const stderr = collect(child.stderr);
  const exited = exitOf(child);
  return {
    child,
    pid: child.pid,
    home,
    stdout,
    stderr,
    exited,
    async stop() {
      const result = await stopChild(child, exited);
      await tray?.stop();
      if (!givenHome) home.remove();
      return result;
    },
  };
}

// What the tests read and do in the page the driver shows. Screens and menus
// render on demand, so `find` and `waitForElement` wait.
function pageReaders(driver) {
  const script = (js, ...args) => driver.executeScript(js, ...args);
  return {
    script,
    find: (locator, message = String(locator)) =>
      waitFor(async () => (await driver.findElements(locator))[0], { message: `the element ${message}` }),
    waitForElement: (css, options) => waitFor(() => script("return !!document.querySelector(arguments[0])", css), options),
    text: (css) => script("return document.querySelector(arguments[0])?.textContent ?? null", css),
    path: () => script("return location.pathname"),
    async click(elementOrPromise) {
      const element = await elementOrPromise;
      await script("arguments[0].scrollIntoView({ block: 'center' })", element);
      await element.click();
    },
  };
}

// Starts WebKitWebDriver and a session that drives the program itself.
// `args` are the program's arguments (the automation flag by default). A
// given `home` (from privateHome) is kept when the session stops, so that a
// test can start the program again on the same data.
// `binary` runs another build of the program (a benchmark compares two), or
// another program that opts in to automation the same way (a benchmark's floor).
// `pageTimeout` is how long the page may take to render its root.
export async function startSession({
  env = {},
  args = ["--automation"],
  sessionTimeout = 30000,
  home: givenHome,
  binary = program,
  trayHost = false,
  pageTimeout = 30000,
} = {}) {
  requireDisplay();
  const home = givenHome ?? privateHome();
  const tray = trayHost ? await startTrayHost() : null;
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, ...home.env, ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const driverLog = collect(driverProcess.stderr);
  const driverExited = exitOf(driverProcess);
  const url = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${url}/status`)).ok, { timeout: 10000, message: "WebKitWebDriver to listen" });

  const capabilities = {
    "webkitgtk:browserOptions": { binary, args },
  };
  const programPid = async () => {
    const { stdout } = await run("pgrep", ["-P", String(driverProcess.pid), "-x", basename(binary)]).catch(() => ({ stdout: "" }));
    return Number(stdout.trim().split("\n")[0]) || null;
  };
  const abandon = async () => {
    const pid = await programPid();
    if (pid) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // It ended by itself in the meantime.
      }
    }
    await stopChild(driverProcess, driverExited);
    await tray?.stop();
    home.remove();
  };
  // The driver accepts a browser name equal to the program's application name.
  const session = new Builder().usingServer(url).withCapabilities(capabilities).forBrowser("Quenlow").build();
  let driver;
  try {
    driver = await Promise.race([
      session,
      sleep(sessionTimeout).then(() => {
        throw new Error(`no session within ${sessionTimeout} ms`);
      }),
    ]);
  } catch (error) {
    session.catch(() => {});
    await abandon();
    throw error;
  }
  await driver.manage().setTimeouts({ script: 10000, pageLoad: 15000, implicit: 0 });
  const pid = await waitFor(programPid, { timeout: 5000, message: "the program to run under the driver" });
  await waitForPage(driver, pageTimeout);

  return {
    driver,
    ...pageReaders(driver),
    home,
    pid,
    driverLog,
    async stop() {
      await Promise.race([driver.quit().catch(() => {}), sleep(5000)]);
      // The program ends when the session closes its web view; its files
      // are only removed once it is gone.
      await waitFor(() => !processAlive(pid), { timeout: 5000, message: "the driven program to end" }).catch(() => {
        process.kill(pid, "SIGKILL");
      });
      await stopChild(driverProcess, driverExited);
      await tray?.stop();
      if (!givenHome) home.remove();
    },
  };
}

// Starts the program itself, as startProgram does, and attaches a
// WebKitWebDriver session to its page through the inspector server, so that a
// test can run scripts in the page and still read the program's exit code and
// standard error.
export async function startDrivenProgram({ env = {}, sessionTimeout = 30000, trayHost = false } = {}) {
  const inspectorPort = await freePort();
  const app = await startProgram({
    trayHost,
    args: ["--automation"],
    env: { ...env, WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}` },
  });
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1", `--target=127.0.0.1:${inspectorPort}`], {
    env: { ...process.env, ...app.home.env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const driverLog = collect(driverProcess.stderr);
  const driverExited = exitOf(driverProcess);
  const stop = async () => {
    await stopChild(driverProcess, driverExited);
    return app.stop();
  };
  let driver;
  try {
    const url = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${url}/status`)).ok, { timeout: 10000, message: "WebKitWebDriver to listen" });
    // The inspector server listens once the program has built its window.
    await findWindow(app.pid);
    const session = new Builder().usingServer(url).forBrowser("Quenlow").build();
    driver = await Promise.race([
      session,
      sleep(sessionTimeout).then(() => {
        session.catch(() => {});
        throw new Error(`no session within ${sessionTimeout} ms`);
      }),
    ]);
    await driver.manage().setTimeouts({ script: 10000, pageLoad: 15000, implicit: 0 });
    await waitForPage(driver);
  } catch (error) {
    await stop();
    throw error;
  }
  return {
    ...app,
    driver,
    ...pageReaders(driver),
    driverLog,
    async stop() {
      // A program that ended has no page left to close.
      if (app.child.exitCode === null && app.child.signalCode === null) {
        await Promise.race([driver.quit().catch(() => {}), sleep(5000)]);
      }
      return stop();
    },
  };
}

// Waits until the page's document has loaded and rendered its root (a first
// start, with the web engine's caches empty, takes longest).
export async function waitForPage(driver, timeout = 30000) {
  await waitFor(
    () => driver.executeScript("return document.readyState === 'complete' && !!document.querySelector('#root > *')"),
    { timeout, message: "the page to render" },
  );
}

// Waits until the screen `name` (its data-screen) is shown and its fade-in
// has ended. On a loaded machine the first visit's fade-in may not start
// ticking for seconds. The engine may keep a finished fade-in among the
// element's animations for seconds after it ended, until some later frame, so
// a finished one counts as ended. A timeout says where the screen and its
// fade-in stood.
export async function waitForScreen(driver, name, timeout = 40000) {
  const UNSETTLED = `
    const screen = document.querySelector('[data-screen="' + arguments[0] + '"]');
    if (!screen) return "not there yet";
    const fade = screen.closest(".page-transition").getAnimations().find((a) => a.playState !== "finished");
    if (!fade) return "";
    return "its fade-in " + fade.playState + " at " + Math.round(fade.currentTime) + " ms, the page's clock at " +
      Math.round(document.timeline.currentTime) + " ms, the page " + document.visibilityState;
  `;
  await waitFor(
    async () => {
      const unsettled = await driver.executeScript(UNSETTLED, name);
      if (unsettled) throw new Error(unsettled);
      return true;
    },
    { timeout, message: `the ${name} screen` },
  );
}

export async function screenshot(driver, name) {
  mkdirSync(screenshots, { recursive: true });
  writeFileSync(join(screenshots, `${name}.png`), await driver.takeScreenshot(), "base64");
}

export async function screenshotDisplay(name) {
  mkdirSync(screenshots, { recursive: true });
  await run("import", ["-window", "root", join(screenshots, `${name}.png`)]);
}

// The X window of the program's window "Quenlow" (only mapped windows count
// when `visible`).
export async function findWindow(pid, { visible = true, timeout = 10000 } = {}) {
  return waitFor(async () => {
    const args = ["search", ...(visible ? ["--onlyvisible"] : []), "--pid", String(pid), "--name", "^Quenlow$"];
    const { stdout } = await run("xdotool", args).catch(() => ({ stdout: "" }));
    return stdout.trim().split("\n").filter(Boolean)[0] || null;
  }, { timeout, message: `a window of process ${pid}` });
}

export async function isMapped(windowId) {
  const { stdout } = await run("xwininfo", ["-id", windowId]);
  return /Map State: IsViewable/.test(stdout);
}

export async function geometry(windowId) {
  const { stdout } = await run("xwininfo", ["-id", windowId]);
  const read = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(stdout)[1]);
  return { x: read("Absolute upper-left X"), y: read("Absolute upper-left Y"), width: read("Width"), height: read("Height") };
}

export async function screenSize() {
  const { stdout } = await run("xdotool", ["getdisplaygeometry"]);
  const [width, height] = stdout.trim().split(/\s+/).map(Number);
  return { width, height };
}

export async function windowProperty(windowId, name) {
  const { stdout } = await run("xprop", ["-id", windowId, name]);
  return stdout;
}

// Asks the window manager to close the window, as the system's close button
// or Alt+F4 would.
export async function closeWindow(windowId) {
  await run("wmctrl", ["-i", "-c", windowId]);
}

async function busNamesOf(pid) {
  const { stdout } = await run("busctl", ["--user", "list", "--no-legend"]);
  return stdout
    .split("\n")
    .map((line) => line.trim().split(/\s+/))
    .filter((cols) => cols[0]?.startsWith(":") && Number(cols[1]) === pid)
    .map((cols) => cols[0]);
}

// The tray menu the program exports over the session bus (dbusmenu), found
// by the program's process id. Null when the program exports no tray.
export async function findTrayMenu(pid) {
  for (const name of await busNamesOf(pid)) {
    const tree = await run("busctl", ["--user", "tree", "--list", name], { timeout: 3000 }).catch(() => ({ stdout: "" }));
    const path = tree.stdout.split("\n").find((line) => line.endsWith("/Menu"));
    if (path) return trayMenuAt(name, path.trim());
  }
  return null;
}

export async function trayMenu(pid, timeout = 10000) {
  return waitFor(() => findTrayMenu(pid), { timeout, message: `the tray menu of process ${pid}` });
}

function trayMenuAt(name, path) {
  const call = (method, ...args) =>
    run("busctl", ["--user", "--json=short", "call", ...(method === "Event" ? ["--expect-reply=no"] : []), "--",
      name, path, "com.canonical.dbusmenu", method, ...args]);
  return {
    name,
    path,
    // [{id, label, enabled}] of the top-level items, in display order.
    async items() {
      const { stdout } = await call("GetLayout", "iias", "0", "-1", "0");
      const [, [, , children]] = JSON.parse(stdout).data;
      return children.map(({ data: [id, props] }) => ({
        id,
        label: props.label?.data,
        enabled: props.enabled?.data !== false,
        visible: props.visible?.data !== false,
      }));
    },
    // A click is fire-and-forget, as from a tray host: "退出" may end the
    // program before it could answer.
    async click(label) {
      const item = (await this.items()).find((entry) => entry.label === label);
      if (!item) throw new Error(`no tray item labelled ${label}`);
      await call("Event", "isvu", String(item.id), "clicked", "s", "", "0");
    },
  };
}

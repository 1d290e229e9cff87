// @vitest-environment jsdom
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { API_KEY_UNUSABLE, BASE_URL_NOT_HTTPS, BASE_URL_UNPARSABLE } from "../../ai/endpoint";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { decodeKey, encodeKey, isProtectedKey } from "../../data/keyCodec";
import type { ModelConfig } from "../modelConfig";
import { installAppearanceBindings } from "../appearance";
import { settingsStore } from "../settingsStore";
import { openPageDatabase, type PageDatabase } from "../../data/testing/databases";
import { clearTables, dumpWithSqliteTool, storedSettings } from "../testing/database";
import { json, startModelListServer, type ModelListServer } from "../testing/modelListServer";
import { themeStore } from "../themeStore";
import { ENGLISH_NOT_YET } from "./AppearanceSections";
import { DETECTION_FAILED } from "./modelTexts";
import { SettingsPage } from "./SettingsPage";
import { keyTakenText } from "./ShortcutSection";
import { NOTIFICATIONS_UNAVAILABLE } from "./SystemSection";

let t: PageDatabase;
let server: ModelListServer;
const initialSettings = settingsStore.getState();
const initialTheme = themeStore.getState();
const store = () => settingsStore.getState();

// jsdom has no media queries; this one stands for the system's colour-scheme
// preference, which the tests change. It must exist before the appearance
// bindings start, as start-up starts them, for the rest of the file.
const systemScheme = { matches: false, listeners: new Set<(event: { matches: boolean }) => void>() };
function setSystemDark(matches: boolean) {
  systemScheme.matches = matches;
  act(() => systemScheme.listeners.forEach((listener) => listener({ matches })));
}
window.matchMedia = ((query: string) => ({
  media: query,
  get matches() {
    return systemScheme.matches;
  },
  addEventListener: (_type: string, listener: (event: { matches: boolean }) => void) =>
    systemScheme.listeners.add(listener),
  removeEventListener: (_type: string, listener: (event: { matches: boolean }) => void) =>
    systemScheme.listeners.delete(listener),
})) as unknown as typeof window.matchMedia;

beforeAll(async () => {
  installAppearanceBindings();
  [t, server] = await Promise.all([openPageDatabase(), startModelListServer()]);
});
afterAll(async () => {
  await Promise.all([t?.stop(), server?.close()]);
});
beforeEach(async () => {
  await t.db.execute("DROP TRIGGER IF EXISTS refuse");
  await clearTables(t.db);
  settingsStore.setState(initialSettings, true);
  themeStore.setState(initialTheme, true);
  server.requests.length = 0;
  server.respondWith(json(200, { data: [] }));
});
afterEach(() => {
  cleanup();
  window.getSelection()?.removeAllRanges();
});

async function renderPage() {
  const user = userEvent.setup({ delay: null });
  render(<SettingsPage />);
  await waitFor(() => expect(store().loaded).toBe(true));
  return user;
}

const toast = () => screen.queryByRole("status")?.textContent ?? null;
const expectToast = (text: string | RegExp) =>
  waitFor(() => (typeof text === "string" ? expect(toast()).toBe(text) : expect(toast()).toMatch(text)));
const section = (title: string) => screen.getByRole("region", { name: title });
const dialog = () => screen.getByRole("dialog");
const modelRows = () =>
  t.db.select<Record<string, string | number>>("SELECT * FROM models ORDER BY name");

async function refuse(event: "INSERT" | "UPDATE" | "DELETE", message: string) {
  await t.db.execute(`CREATE TRIGGER refuse BEFORE ${event} ON models BEGIN SELECT RAISE(ABORT, '${message}'); END`);
}

async function storedModel(plainKey: string, over: Partial<ModelConfig> = {}): Promise<ModelConfig> {
  const added = await store().addModel({
    name: "测试模型",
    modelName: "gpt-4o",
    baseUrl: `${server.origin}/v1`,
    apiKeyEncoded: await encodeKey(plainKey),
    enabled: true,
    connectionStatus: "untested",
    providerKind: "openai",
    contextWindow: 0,
    ...over,
  });
  return added!;
}

describe("add dialog", () => {
  async function openAddDialog() {
    const user = await renderPage();
    await user.click(screen.getByRole("button", { name: "添加模型" }));
    return user;
  }
  const field = (label: string) => within(dialog()).getByLabelText(label) as HTMLInputElement;

  it("is all the model section shows while no model is configured", async () => {
    await renderPage();
    expect(within(section("AI 模型配置")).getAllByRole("button").map((button) => button.textContent)).toEqual([
      "添加模型",
    ]);
  });

  it.each([
    ["every field blank", {}, "请填写显示名称"],
    ["the address blank", { 显示名称: "甲" }, "请填写 API 地址"],
    ["the key only white space", { 显示名称: "甲", "API 地址": "https://a.example", "API 密钥": "   " }, "请填写 API 密钥"],
    ["only the model name missing", { 显示名称: "甲", "API 地址": "https://a.example", "API 密钥": "sk-1" }, "请填写模型名称"],
  ])("with %s shows only the first missing field's message and adds nothing", async (_case, typed, message) => {
    const user = await openAddDialog();
    for (const [label, text] of Object.entries(typed)) await user.type(field(label), text);
    await user.click(within(dialog()).getByRole("button", { name: "添加" }));
    await expectToast(message);
    expect(screen.getAllByRole("status")).toHaveLength(1);
    expect(dialog()).toBeTruthy();
    expect(await modelRows()).toEqual([]);
  });

  it("shows the next message for its full time although the previous toast's time runs out just as it comes", async () => {
    await openAddDialog();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    onTestFinished(() => {
      vi.useRealTimers();
    });
    const add = () => fireEvent.click(within(dialog()).getByRole("button", { name: "添加" }));
    add();
    expect(toast()).toBe("请填写显示名称");
    fireEvent.change(field("显示名称"), { target: { value: "甲" } });
    // The second message is asked for, and the first toast's time runs out
    // before the page has drawn the second.
    act(() => {
      add();
      vi.advanceTimersByTime(2500);
    });
    expect(toast()).toBe("请填写 API 地址");
    act(() => vi.advanceTimersByTime(2499));
    expect(toast()).toBe("请填写 API 地址");
    act(() => vi.advanceTimersByTime(1));
    expect(toast()).toBeNull();
  });

  it.each([
    ["an address without a scheme", "api.example.com/v1", "sk-1", BASE_URL_UNPARSABLE],
    ["an ftp address", "ftp://files.example.com/v1", "sk-1", BASE_URL_NOT_HTTPS],
    ["a javascript: address", "javascript:alert(1)", "sk-1", BASE_URL_NOT_HTTPS],
    ["plain http to a remote host", "http://api.example.com/v1", "sk-1", BASE_URL_NOT_HTTPS],
    ["a key holding an emoji", "https://a.example", "sk-1🔑", API_KEY_UNUSABLE],
  ])("refuses %s with a Chinese message, keeps the dialog and adds nothing", async (_case, address, key, message) => {
    const user = await openAddDialog();
    await user.type(field("显示名称"), "甲");
    await user.type(field("API 地址"), address);
    await user.type(field("API 密钥"), key);
    await user.type(field("模型名称"), "m");
    await user.click(within(dialog()).getByRole("button", { name: "添加" }));
    await expectToast(message);
    expect(field("API 地址").value).toBe(address);
    expect(await modelRows()).toEqual([]);
  });

  it("adds from the GPT-4o template with the typed key kept, every field trimmed and the key protected", async () => {
    const user = await openAddDialog();
    const plainKey = "sk-e2e-secret-7";
    await user.type(field("API 密钥"), `  ${plainKey}  `);
    await user.click(within(dialog()).getByRole("button", { name: "GPT-4o" }));
    expect([field("显示名称").value, field("API 地址").value, field("模型名称").value, field("API 密钥").value]).toEqual([
      "GPT-4o",
      "https://api.openai.com/v1",
      "gpt-4o",
      `  ${plainKey}  `,
    ]);
    expect(field("API 密钥").type).toBe("password");

    await user.clear(field("显示名称"));
    await user.type(field("显示名称"), "  我的 GPT  ");
    await user.clear(field("API 地址"));
    await user.type(field("API 地址"), ` ${server.origin}/v1 `);
    await user.click(within(dialog()).getByRole("button", { name: "添加" }));

    await expectToast("模型已添加");
    expect(screen.queryByRole("dialog")).toBeNull();
    const [row] = await modelRows();
    expect(row).toMatchObject({
      name: "我的 GPT",
      base_url: `${server.origin}/v1`,
      model_name: "gpt-4o",
      context_window: 128000,
      connection_status: "untested",
      provider_kind: "openai",
      enabled: 1,
    });
    expect(isProtectedKey(String(row.api_key_encoded))).toBe(true);
    expect(await decodeKey(String(row.api_key_encoded))).toBe(plainKey);
    const dump = dumpWithSqliteTool(t.file);
    expect(dump).not.toContain(plainKey);
    expect(dump).not.toContain(Buffer.from(plainKey).toString("base64").replace(/=+$/, ""));

    // The card appears, and the emptied form comes back empty.
    expect(within(section("AI 模型配置")).getByText("我的 GPT")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "添加模型" }));
    expect(["显示名称", "API 地址", "API 密钥", "模型名称"].map((label) => field(label).value)).toEqual(["", "", "", ""]);
  });

  it("keeps what was typed when it is closed without adding", async () => {
    const user = await openAddDialog();
    await user.type(field("显示名称"), "草稿");
    await user.click(within(dialog()).getByRole("button", { name: "取消" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await user.click(screen.getByRole("button", { name: "添加模型" }));
    expect(field("显示名称").value).toBe("草稿");
  });

  it("reports a failed add with the store's error and keeps the dialog and its form", async () => {
    await refuse("INSERT", "disk is full");
    const user = await openAddDialog();
    await user.click(within(dialog()).getByRole("button", { name: "Ollama 本地" }));
    await user.type(field("API 密钥"), "sk-local");
    await user.click(within(dialog()).getByRole("button", { name: "添加" }));
    await expectToast(/^添加失败：.*disk is full/);
    expect(field("显示名称").value).toBe("Ollama 本地");
    expect(store().models).toEqual([]);
  });
});

describe("model card", () => {
  const card = () => within(section("AI 模型配置")).getByRole("button", { expanded: false }).closest("[data-model-id]") as HTMLElement;
  async function openCard(user: ReturnType<typeof userEvent.setup>) {
    await user.click(within(section("AI 模型配置")).getByText("测试模型"));
    await waitFor(() => expect(within(section("AI 模型配置")).getByLabelText("API 密钥")).toBeTruthy());
    return within(section("AI 模型配置"));
  }

  it("never puts the stored key into a field, and says that one is set", async () => {
    await storedModel("sk-never-shown-1");
    const user = await renderPage();
    const body = await openCard(user);
    const keyField = body.getByLabelText("API 密钥") as HTMLInputElement;
    expect(keyField.value).toBe("");
    expect(body.getByText("已设置密钥；留空则保留原密钥，填写则替换")).toBeTruthy();
    await user.click(body.getByRole("button", { name: "显示密钥" }));
    expect(keyField.type).toBe("text");
    expect(keyField.value).toBe("");
    const values = Array.from(document.querySelectorAll("input")).map((input) => input.value);
    expect(values.join("|")).not.toContain("sk-never-shown-1");
    expect(document.body.innerHTML).not.toContain("sk-never-shown-1");
  });

  it("saves the draft trimmed, keeps the stored key when its field is empty and replaces it when typed", async () => {
    const model = await storedModel("sk-original");
    server.respondWith(json(200, { data: [{ id: "gpt-4o", context_window: 128000 }] }));
    const user = await renderPage();
    let body = await openCard(user);
    const nameField = body.getByLabelText("显示名称") as HTMLInputElement;
    await user.clear(nameField);
    await user.type(nameField, " 改名 ");
    await user.type(body.getByLabelText("API 地址"), " ");
    await user.type(body.getByLabelText("模型名称"), " ");
    await user.click(body.getByRole("button", { name: "保存" }));
    await expectToast("配置已保存");
    let [row] = await modelRows();
    expect([row.name, row.base_url, row.model_name]).toEqual(["改名", model.baseUrl, "gpt-4o"]);
    expect(row.api_key_encoded).toBe(model.apiKeyEncoded);
    await waitFor(() => expect(within(section("AI 模型配置")).queryByLabelText("API 密钥")).toBeNull());

    await user.click(within(section("AI 模型配置")).getByText("改名"));
    body = within(section("AI 模型配置"));
    await user.type(await body.findByLabelText("API 密钥"), " sk-replaced ");
    await user.click(body.getByRole("button", { name: "保存" }));
    await waitFor(async () => {
      [row] = await modelRows();
      expect(await decodeKey(String(row.api_key_encoded))).toBe("sk-replaced");
    });
    expect(isProtectedKey(String(row.api_key_encoded))).toBe(true);
    await user.click(within(section("AI 模型配置")).getByText("改名"));
    await user.click(await within(section("AI 模型配置")).findByRole("button", { name: "测试连接" }));
    await expectToast("✅ 连接成功！上下文：128K");
    expect(server.requests.at(-1)).toMatchObject({ path: "/v1/models", authorization: "Bearer sk-replaced" });
  });

  it("opens a model stored without a context window, showing the column's default", async () => {
    const model = await storedModel("sk-1");
    await t.db.execute("UPDATE models SET context_window = NULL WHERE id = $1", [model.id]);
    const user = await renderPage();
    const body = await openCard(user);
    expect(body.getByText(/— 自动检测: 8,000/)).toBeTruthy();
  });

  it("keeps the toggle and the delete button apart, and opens the card from the keyboard", async () => {
    await storedModel("sk-1");
    await renderPage();
    const toggle = within(section("AI 模型配置")).getByRole("button", { expanded: false });
    expect(within(toggle).queryByRole("button")).toBeNull();
    expect(toggle.contains(within(section("AI 模型配置")).getByRole("button", { name: "删除模型" }))).toBe(false);
    act(() => toggle.focus());
    fireEvent.keyDown(toggle, { key: "Enter" });
    expect(toggle.getAttribute("aria-expanded")).toBe("true");
    expect(await within(section("AI 模型配置")).findByLabelText("API 密钥")).toBeTruthy();
  });

  it.each([
    ["a blank name", "显示名称", "  ", "请填写显示名称"],
    ["an empty address", "API 地址", "", "请填写 API 地址"],
    ["a blank model name", "模型名称", " ", "请填写模型名称"],
    ["a plain-http remote address", "API 地址", "http://api.example.com/v1", BASE_URL_NOT_HTTPS],
    ["a key holding an emoji", "API 密钥", "sk-🔑", API_KEY_UNUSABLE],
  ])("refuses to save %s, stays open and leaves the record as it was", async (_case, label, text, message) => {
    const model = await storedModel("sk-1");
    const user = await renderPage();
    const body = await openCard(user);
    const input = body.getByLabelText(label);
    await user.clear(input);
    if (text) await user.type(input, text);
    await user.click(body.getByRole("button", { name: "保存" }));
    await expectToast(message);
    expect(body.getByLabelText("API 密钥")).toBeTruthy();
    const [row] = await modelRows();
    expect([row.name, row.base_url, row.model_name, row.api_key_encoded]).toEqual([
      model.name,
      model.baseUrl,
      model.modelName,
      model.apiKeyEncoded,
    ]);
  });

  it("shows a failed save in the toast and stays open", async () => {
    await storedModel("sk-1");
    await refuse("UPDATE", "read only");
    const user = await renderPage();
    const body = await openCard(user);
    await user.click(body.getByRole("button", { name: "保存" }));
    await expectToast(/^保存失败：.*read only/);
    expect(body.getByLabelText("API 密钥")).toBeTruthy();
  });

  it("tests the stored record against the server and reports success or the server's refusal", async () => {
    await storedModel("sk-live-1");
    server.respondWith(json(200, { data: [{ id: "gpt-4o", context_window: 128000 }] }));
    const user = await renderPage();
    const body = await openCard(user);
    await user.type(body.getByLabelText("API 密钥"), "sk-draft-not-used");
    await user.click(body.getByRole("button", { name: "测试连接" }));
    await expectToast("✅ 连接成功！上下文：128K");
    expect(server.requests.at(-1)).toMatchObject({ path: "/v1/models", authorization: "Bearer sk-live-1" });
    await waitFor(() => expect(store().models[0].connectionStatus).toBe("connected"));
    expect(document.querySelector("[data-status]")!.textContent).toContain("已连接");

    server.respondWith(json(401, { error: "no" }, "Unauthorized"));
    await user.click(body.getByRole("button", { name: "测试连接" }));
    await expectToast("❌ 连接失败：API 密钥无效或没有访问权限（HTTP 401）");
    expect(screen.getByRole("status").className).toContain("border-error");
    await waitFor(() => expect(store().models[0]).toMatchObject({ connectionStatus: "disconnected", contextWindow: 128000 }));
    expect((await modelRows())[0].connection_status).toBe("disconnected");
  });

  it("detects the context window, shows it with separators and stores it", async () => {
    const model = await storedModel("sk-1");
    let answer: () => void = () => {};
    server.respondWith((_request, response) => {
      answer = () => json(200, { data: [{ id: "gpt-4o", max_tokens: 64000 }] })(_request, response);
    });
    const user = await renderPage();
    const body = await openCard(user);
    expect(body.getByText(/— 自动检测: 128,000/)).toBeTruthy();
    await user.click(body.getByRole("button", { name: "检测" }));
    const busy = await body.findByRole("button", { name: "检测中..." });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    await waitFor(() => expect(server.requests).toHaveLength(1));
    answer();
    await expectToast("检测到上下文窗口: 64,000 tokens");
    await waitFor(() => expect(body.getByText(/— 自动检测: 64,000/)).toBeTruthy());
    expect((body.getByRole("button", { name: "检测" }) as HTMLButtonElement).disabled).toBe(false);
    await waitFor(async () => expect((await modelRows())[0].context_window).toBe(64000));
    expect(model.id).toBe(store().models[0].id);
  });

  it("says that detection failed when the server refuses, and keeps the stored window", async () => {
    const model = await storedModel("sk-1");
    await t.db.execute("UPDATE models SET context_window = 5000 WHERE id = $1", [model.id]);
    server.respondWith(json(401, { error: "no" }, "Unauthorized"));
    const user = await renderPage();
    const body = await openCard(user);
    await user.click(body.getByRole("button", { name: "检测" }));
    await expectToast(DETECTION_FAILED);
    expect(server.requests).toHaveLength(1);
    expect(body.getByText(/— 自动检测: 5,000/)).toBeTruthy();
    expect((await modelRows())[0].context_window).toBe(5000);
  });

  it("shows a connection test as running and takes no second press until it ends", async () => {
    await storedModel("sk-1");
    let answer: () => void = () => {};
    server.respondWith((request, response) => {
      answer = () => json(200, { data: [{ id: "gpt-4o", context_window: 128000 }] })(request, response);
    });
    const user = await renderPage();
    const body = await openCard(user);
    await user.click(body.getByRole("button", { name: "测试连接" }));
    const busy = await body.findByRole("button", { name: "测试中..." });
    expect((busy as HTMLButtonElement).disabled).toBe(true);
    await user.click(busy);
    await waitFor(() => expect(server.requests).toHaveLength(1));
    answer();
    await expectToast("✅ 连接成功！上下文：128K");
    await waitFor(() => expect((body.getByRole("button", { name: "测试连接" }) as HTMLButtonElement).disabled).toBe(false));
    expect(server.requests).toHaveLength(1);
  });

  it("stops the test and the detection when the stored key cannot be decoded, sending nothing", async () => {
    const model = await storedModel("sk-1");
    await t.db.execute("UPDATE models SET api_key_encoded = $1 WHERE id = $2", ["qlsec1:AAAAAAAA", model.id]);
    const user = await renderPage();
    const body = await openCard(user);
    await user.click(body.getByRole("button", { name: "测试连接" }));
    await expectToast("❌ 连接失败：API 密钥无法解码，请重新填写密钥并保存");
    await user.click(body.getByRole("button", { name: "检测" }));
    await expectToast(DETECTION_FAILED);
    expect(server.requests).toEqual([]);
  });

  it("deletes only after the confirmation, and a refused delete keeps the dialog open with the error", async () => {
    await storedModel("sk-1");
    await refuse("DELETE", "in use");
    const user = await renderPage();
    await user.click(within(section("AI 模型配置")).getByRole("button", { name: "删除模型" }));
    expect(card()).toBeTruthy();
    expect(within(dialog()).getByText("确定要删除此模型吗？此操作不可撤销。")).toBeTruthy();
    await user.click(within(dialog()).getByRole("button", { name: "删除" }));
    await expectToast(/^删除失败：.*in use/);
    expect(dialog()).toBeTruthy();

    await t.db.execute("DROP TRIGGER refuse");
    await user.click(within(dialog()).getByRole("button", { name: "删除" }));
    await expectToast("模型已删除");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(await modelRows()).toEqual([]);
    expect(within(section("AI 模型配置")).queryByText("测试模型")).toBeNull();
  });

  it("opens one card at a time and ignores a click that ends a text selection", async () => {
    await storedModel("sk-1", { name: "甲模型" });
    await storedModel("sk-2", { name: "乙模型" });
    const user = await renderPage();
    const models = within(section("AI 模型配置"));
    await user.click(models.getByText("甲模型"));
    await user.click(models.getByText("乙模型"));
    expect(models.getAllByRole("button", { expanded: true })).toHaveLength(1);
    expect(models.getByRole("button", { expanded: true }).textContent).toContain("乙模型");

    const range = document.createRange();
    range.selectNodeContents(models.getByText("甲模型"));
    window.getSelection()!.removeAllRanges();
    window.getSelection()!.addRange(range);
    fireEvent.click(models.getByText("甲模型"));
    expect(models.getByRole("button", { expanded: true }).textContent).toContain("乙模型");
  });
});

describe("settings rows", () => {
  const autostartEntry = () => join(t.server.home, "config", "autostart", "quenlow.desktop");

  it("switches the start-at-login entry on disk, stores what it is, and shows its real state", async () => {
    await t.db.execute("INSERT INTO settings (key, value) VALUES ('autoStart', 'true')");
    const user = await renderPage();
    const toggle = screen.getByRole("button", { name: "开机自启动" });
    // Stored as on, but there is no entry.
    await waitFor(() => expect(toggle.getAttribute("aria-pressed")).toBe("false"));
    expect(existsSync(autostartEntry())).toBe(false);

    await user.click(toggle);
    await waitFor(() => expect(toggle.getAttribute("aria-pressed")).toBe("true"));
    expect(readFileSync(autostartEntry(), "utf8")).toMatch(/^\[Desktop Entry\]\n[\s\S]*\nExec="[^"\n]+"\n/);
    expect((await storedSettings(t.db)).autoStart).toBe("true");

    await user.click(toggle);
    await waitFor(() => expect(toggle.getAttribute("aria-pressed")).toBe("false"));
    expect(existsSync(autostartEntry())).toBe(false);
    expect((await storedSettings(t.db)).autoStart).toBe("false");
    expect(screen.getByRole("button", { name: "关闭时最小化到托盘" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("says that the start-at-login entry could not be made, and keeps showing it off", async () => {
    // A file where the entry's folder should be: the host cannot write the entry.
    rmSync(join(t.server.home, "config", "autostart"), { recursive: true, force: true });
    mkdirSync(join(t.server.home, "config"), { recursive: true });
    writeFileSync(join(t.server.home, "config", "autostart"), "");
    onTestFinished(() => rmSync(join(t.server.home, "config", "autostart"), { force: true }));
    const user = await renderPage();
    const toggle = screen.getByRole("button", { name: "开机自启动" });
    await user.click(toggle);
    await expectToast(/^开机自启动设置失败：/);
    expect(toggle.getAttribute("aria-pressed")).toBe("false");
    expect((await storedSettings(t.db)).autoStart ?? "false").toBe("false");
  });

  it("shows 通知提醒 as unavailable, with the reason", async () => {
    await renderPage();
    const toggle = screen.getByRole("button", { name: "通知提醒" }) as HTMLButtonElement;
    expect(toggle.disabled).toBe(true);
    expect(section("系统设置").textContent).toContain(NOTIFICATIONS_UNAVAILABLE);
  });

  it("makes the dark tile store dark mode and the font slider the root font size", async () => {
    const user = await renderPage();
    const modes = within(section("主题模式"));
    await user.click(modes.getByRole("button", { name: "暗色" }));
    expect(modes.getByRole("button", { name: "暗色" }).getAttribute("aria-pressed")).toBe("true");
    expect(store().darkMode).toBe(true);
    expect((await storedSettings(t.db)).darkMode).toBe("true");

    fireEvent.change(within(section("字体大小")).getByRole("slider"), { target: { value: "18" } });
    expect(screen.getByTestId("font-size-readout").textContent).toBe("18px");
    expect((await storedSettings(t.db)).fontSize).toBe("18");

    await user.click(modes.getByRole("button", { name: "亮色" }));
    expect((await storedSettings(t.db)).darkMode).toBe("false");
  });

  it.each([
    ["no stored language", null, "zh"],
    ["the old default zh-CN", "zh-CN", "zh"],
    ["English", "en", "en"],
    ["a language not offered", "fr", "zh"],
  ])("with %s the store and the drop-down agree on one of its options", async (_case, stored, shown) => {
    if (stored !== null) await t.db.execute("INSERT INTO settings (key, value) VALUES ('language', $1)", [stored]);
    await renderPage();
    const select = screen.getByLabelText("语言") as HTMLSelectElement;
    expect(store().language).toBe(shown);
    expect(select.value).toBe(shown);
    expect([...select.options].map((option) => option.value)).toContain(store().language);
  });

  it("focuses the language drop-down when opened from the user menu's 语言", async () => {
    window.location.hash = "#language";
    // jsdom lays nothing out and has no scrolling.
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    onTestFinished(() => {
      window.location.hash = "";
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    });
    await renderPage();
    expect(document.activeElement).toBe(screen.getByLabelText("语言"));
    expect(scrolled).toHaveBeenCalledTimes(1);
  });

  it("keeps 跟随系统 and the chosen colour across a restart, and follows the system from the start", async () => {
    setSystemDark(false);
    const user = await renderPage();
    await user.click(within(section("主题模式")).getByRole("button", { name: "跟随系统" }));
    await user.click(within(section("主题颜色")).getByRole("button", { name: "森林绿" }));
    expect(await storedSettings(t.db)).toMatchObject({ themeMode: "system", themeColor: "green" });
    cleanup();

    // A restart: the stores start from their defaults, the system now prefers dark.
    settingsStore.setState(initialSettings, true);
    setSystemDark(true);
    const root = document.documentElement;
    expect(root.style.getPropertyValue("--brand-500")).toBe("");
    await renderPage();
    expect(store().darkMode).toBe(true);
    expect(root.style.getPropertyValue("--brand-500")).toBe("#22c55e");
    expect(within(section("主题模式")).getByRole("button", { name: "跟随系统" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(section("主题颜色")).getByRole("button", { name: "森林绿" }).getAttribute("aria-pressed")).toBe("true");
    setSystemDark(false);
    expect(store().darkMode).toBe(false);
    await user.click(within(section("主题颜色")).getByRole("button", { name: "经典橙" }));
  });

  it("stores the chosen language, and gives the slider the one set of font-size limits", async () => {
    const user = await renderPage();
    expect(screen.queryByText(ENGLISH_NOT_YET)).toBeNull();
    await user.selectOptions(screen.getByLabelText("语言"), "en");
    expect(store().language).toBe("en");
    expect((await storedSettings(t.db)).language).toBe("en");
    expect(screen.getByText(ENGLISH_NOT_YET)).toBeTruthy();
    const slider = within(section("字体大小")).getByRole("slider");
    expect([slider.getAttribute("min"), slider.getAttribute("max")]).toEqual(["12", "24"]);
  });

  it("shows the stored dark mode and font size when the screen opens", async () => {
    await t.db.execute("INSERT INTO settings (key, value) VALUES ('darkMode', 'true'), ('fontSize', '20')");
    await renderPage();
    await waitFor(() =>
      expect(within(section("主题模式")).getByRole("button", { name: "暗色" }).getAttribute("aria-pressed")).toBe("true"),
    );
    expect(screen.getByTestId("font-size-readout").textContent).toBe("20px");
  });

  it.each([
    ["above the limits", "30", "24px"],
    ["below the limits", "8", "12px"],
  ])("shows the font size really applied for a stored size %s", async (_case, stored, shown) => {
    await t.db.execute("INSERT INTO settings (key, value) VALUES ('fontSize', $1)", [stored]);
    await renderPage();
    await waitFor(() => expect(screen.getByTestId("font-size-readout").textContent).toBe(shown));
    expect((screen.getByRole("slider", { name: "字号缩放" }) as HTMLInputElement).value).toBe(shown.replace("px", ""));
  });

  it("follows the system's colour scheme live while 跟随系统 is chosen, and only then", async () => {
    setSystemDark(false);
    const user = await renderPage();
    const modes = within(section("主题模式"));
    await user.click(modes.getByRole("button", { name: "跟随系统" }));
    expect(store().darkMode).toBe(false);
    setSystemDark(true);
    expect(store().darkMode).toBe(true);
    expect((await storedSettings(t.db)).darkMode).toBe("true");
    expect(modes.getByRole("button", { name: "跟随系统" }).getAttribute("aria-pressed")).toBe("true");
    setSystemDark(false);
    expect(store().darkMode).toBe(false);

    await user.click(modes.getByRole("button", { name: "亮色" }));
    setSystemDark(true);
    expect(store().darkMode).toBe(false);
    expect((await storedSettings(t.db)).darkMode).toBe("false");
    setSystemDark(false);
  });

  it("recolours the brand tokens for a colour other than the default, in the scale of the current theme", async () => {
    const user = await renderPage();
    const root = document.documentElement;
    const colours = within(section("主题颜色"));
    await user.click(colours.getByRole("button", { name: "海洋蓝" }));
    expect(root.style.getPropertyValue("--brand-500")).toBe("#3b82f6");
    const lightStep50 = root.style.getPropertyValue("--brand-50");
    root.classList.add("dark");
    try {
      await waitFor(() => expect(root.style.getPropertyValue("--brand-50")).not.toBe(lightStep50));
    } finally {
      root.classList.remove("dark");
    }
    await waitFor(() => expect(root.style.getPropertyValue("--brand-50")).toBe(lightStep50));
    await user.click(colours.getByRole("button", { name: "经典橙" }));
    expect(root.style.getPropertyValue("--brand-500")).toBe("");
    expect(root.style.getPropertyValue("--brand-50")).toBe("");
  });

  it("shows the defaults the weak-point rule uses and stores what the sliders and the density choice give", async () => {
    const user = await renderPage();
    const weak = within(section("薄弱点参数"));
    const [n, m, d] = weak.getAllByRole("slider") as HTMLInputElement[];
    expect([n.value, m.value, d.value]).toEqual(["5", "5", "14"]);
    expect([n.max, m.max, d.min, d.max]).toEqual(["10", "20", "7", "90"]);
    expect(m.closest("[data-setting]")!.querySelector("[data-readout]")!.textContent).toBe("5");
    fireEvent.change(m, { target: { value: "7" } });
    await user.selectOptions(screen.getByRole("combobox", { name: "黑板密度" }), "loose");
    expect(await storedSettings(t.db)).toMatchObject({ weakPointM: "7", boardDensity: "loose" });
  });

  it("captures a combination for a shortcut, waiting past a lone modifier", async () => {
    const user = await renderPage();
    const row = screen.getByRole("button", { name: /全局搜索/ });
    await user.click(row);
    expect(row.textContent).toContain("按下新按键...");
    const seenElsewhere: string[] = [];
    const listener = (event: KeyboardEvent) => seenElsewhere.push(event.key);
    // As the layout listens for its own keys.
    window.addEventListener("keydown", listener);
    onTestFinished(() => window.removeEventListener("keydown", listener));
    const ctrl = fireEvent.keyDown(document.body, { key: "Control", ctrlKey: true });
    expect(ctrl).toBe(false);
    expect(row.textContent).toContain("按下新按键...");
    fireEvent.keyDown(document.body, { key: "K", ctrlKey: true, shiftKey: true });
    expect(row.textContent).toContain("Ctrl+Shift+K");
    expect(seenElsewhere).toEqual([]);
    const shortcuts = JSON.parse((await storedSettings(t.db)).shortcuts) as { id: string; keys: string }[];
    expect(shortcuts.map(({ id, keys }) => `${id}=${keys}`)).toEqual([
      "toggleTheme=Ctrl+T",
      "toggleSidebar=Ctrl+B",
      "search=Ctrl+Shift+K",
      "newTask=Ctrl+N",
      "quickNote=Ctrl+Shift+N",
    ]);
    // Capture has ended: the next key is not taken.
    expect(fireEvent.keyDown(document.body, { key: "x" })).toBe(true);
    expect(seenElsewhere).toEqual(["x"]);
  });

  it("leaves the recording on Escape or a press elsewhere, and refuses a combination another action holds", async () => {
    const user = await renderPage();
    const row = screen.getByRole("button", { name: /全局搜索/ });
    const keys = async () => (JSON.parse((await storedSettings(t.db)).shortcuts) as { id: string; keys: string }[]).find((s) => s.id === "search")!.keys;
    await user.click(row);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(row.textContent).toContain("Ctrl+K");
    expect(row.getAttribute("aria-pressed")).toBe("false");

    await user.click(row);
    fireEvent.pointerDown(screen.getByRole("button", { name: /切换主题/ }));
    expect(row.getAttribute("aria-pressed")).toBe("false");

    await user.click(row);
    fireEvent.keyDown(document.body, { key: "t", ctrlKey: true });
    expect(screen.getByRole("alert").textContent).toBe(keyTakenText("Ctrl+T", "切换主题"));
    expect(row.getAttribute("aria-pressed")).toBe("true");
    fireEvent.keyDown(document.body, { key: "j", ctrlKey: true });
    expect(row.textContent).toContain("Ctrl+J");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(await keys()).toBe("Ctrl+J");
  });

  it("reports a failed load and takes no key until a load succeeds", async () => {
    await t.db.execute("ALTER TABLE settings RENAME TO settings_away");
    try {
      const user = userEvent.setup({ delay: null });
      render(<SettingsPage />);
      await expectToast(/^数据加载失败：.*settings/);
      const row = screen.getByRole("button", { name: /全局搜索/ });
      await user.click(row);
      expect(fireEvent.keyDown(window, { key: "J", ctrlKey: true })).toBe(true);
      expect(store().shortcuts[2].keys).toBe("Ctrl+K");
    } finally {
      await t.db.execute("ALTER TABLE settings_away RENAME TO settings");
    }
    await act(() => store().loadFromDB());
    expect(fireEvent.keyDown(window, { key: "J", ctrlKey: true })).toBe(false);
    expect(store().shortcuts[2].keys).toBe("Ctrl+J");
  });
});

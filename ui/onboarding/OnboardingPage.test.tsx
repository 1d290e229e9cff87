// @vitest-environment jsdom
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MemoryRouter, Route, Routes, useLocation } from "react-router";
import { decodeKey, encodeKey, settingsStore } from "../settings";
import { openPageDatabase, type PageDatabase } from "../data/testing/databases";
import { clearTables } from "../settings/testing/database";
import { json, startModelListServer, type ModelListServer } from "../settings/testing/modelListServer";
import { FirstRunOnboarding } from "./firstRun";
import { BLANK_NAME, OnboardingPage } from "./OnboardingPage";

let t: PageDatabase;
let server: ModelListServer;
const initialSettings = settingsStore.getState();
const store = () => settingsStore.getState();

beforeAll(async () => {
  [t, server] = await Promise.all([openPageDatabase(), startModelListServer()]);
});
afterAll(async () => {
  await Promise.all([t?.stop(), server?.close()]);
});
beforeEach(async () => {
  await clearTables(t.db);
  settingsStore.setState(initialSettings, true);
  await store().loadFromDB();
  server.requests.length = 0;
  sessionStorage.clear();
});
afterEach(cleanup);

function Where() {
  return <span data-testid="path">{useLocation().pathname}</span>;
}

function show(path = "/onboarding") {
  render(
    <MemoryRouter initialEntries={[path]}>
      <FirstRunOnboarding />
      <Routes>
        <Route path="/onboarding" element={<OnboardingPage />} />
        <Route path="*" element={null} />
      </Routes>
      <Where />
    </MemoryRouter>,
  );
  return userEvent.setup({ delay: null });
}

const path = () => screen.getByTestId("path").textContent;
const models = () => t.db.select<Record<string, string | number>>("SELECT * FROM models");

async function fillForm(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(screen.getByRole("button", { name: /配置 AI 模型/ }));
  await user.type(screen.getByLabelText("显示名称"), name);
  await user.clear(screen.getByLabelText("API 地址"));
  await user.type(screen.getByLabelText("API 地址"), `${server.origin}/v1`);
  await user.type(screen.getByLabelText("API 密钥"), "sk-onboarding-secret");
  await user.clear(screen.getByLabelText("模型名称"));
  await user.type(screen.getByLabelText("模型名称"), "study-model");
}

describe("OnboardingPage", () => {
  it("adds a tested model with a protected key and the probe's context window, then shows the done screen", async () => {
    server.respondWith(json(200, { data: [{ id: "study-model", context_window: 64000 }] }));
    const user = show();
    await fillForm(user, "我的模型");
    await user.click(screen.getByRole("button", { name: "添加模型并继续" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toContain("连接成功！模型已添加。"), { timeout: 10000 });
    expect(screen.queryByText("Ready to Go!")).toBeNull();
    await waitFor(() => expect(screen.getByText("Ready to Go!")).toBeTruthy(), { timeout: 3000 });
    const [row] = await models();
    expect(row).toMatchObject({ name: "我的模型", model_name: "study-model", context_window: 64000, provider_kind: "openai", enabled: 1 });
    expect(String(row.api_key_encoded)).not.toContain("sk-onboarding-secret");
    expect(await decodeKey(String(row.api_key_encoded))).toBe("sk-onboarding-secret");
    expect(server.requests[0].authorization).toBe("Bearer sk-onboarding-secret");
    await user.click(screen.getByRole("button", { name: /Start Learning/ }));
    expect(path()).toBe("/chat");
  });

  it("shows a failed probe in the red box and stores nothing", async () => {
    server.respondWith(json(401, { error: "bad key" }, "Unauthorized"));
    const user = show();
    await fillForm(user, "我的模型");
    await user.click(screen.getByRole("button", { name: "添加模型并继续" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("连接失败： API 密钥无效或没有访问权限（HTTP 401）"), { timeout: 10000 });
    expect(await models()).toEqual([]);
    expect(screen.getByRole("button", { name: "添加模型并继续" })).toHaveProperty("disabled", false);
  });

  it("refuses a name of only spaces before the probe", async () => {
    const user = show();
    await fillForm(user, "   ");
    await user.click(screen.getByRole("button", { name: "添加模型并继续" }));
    expect(screen.getByRole("alert").textContent).toBe(`连接失败： ${BLANK_NAME}`);
    expect(server.requests).toEqual([]);
    expect(await models()).toEqual([]);
  });

  it("switches the application's dark mode and skips to the chat without storing anything", async () => {
    const user = show();
    const dark = store().darkMode;
    await user.click(screen.getByRole("button", { name: dark ? "浅色模式" : "深色模式" }));
    expect(store().darkMode).toBe(!dark);
    await user.click(screen.getByRole("button", { name: "暂时跳过" }));
    expect(path()).toBe("/chat");
    expect(await models()).toEqual([]);
  });
});

describe("the first run", () => {
  it.each<[string, boolean, string]>([
    ["a start with no model opens the onboarding", false, "/onboarding"],
    ["a start with a model stays where it started", true, "/home"],
  ])("%s, and only once in a window", async (_name, withModel, expected) => {
    if (withModel) {
      await store().addModel({
        name: "已有模型",
        baseUrl: "https://api.example.com/v1",
        apiKeyEncoded: await encodeKey("sk-existing"),
        modelName: "gpt-4o",
        providerKind: "openai",
        enabled: true,
        connectionStatus: "connected",
      });
    }
    expect(store().models).toHaveLength(withModel ? 1 : 0);
    show("/home");
    await waitFor(() => expect(sessionStorage.getItem("quenlow-onboarding-offered")).toBe("1"), { timeout: 10000 });
    expect(path()).toBe(expected);
    cleanup();
    show("/home");
    expect(path()).toBe("/home");
  });
});

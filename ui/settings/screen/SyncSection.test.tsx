// @vitest-environment jsdom
// The sync panel on the settings screen, against the real bridge and a real
// git server on loopback.
import "../../sync/testing/browserStorage";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { cleanup, configure, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startGitServer, type GitServer } from "../../../tests/fixtures/gitServer.mjs";
import { onDataReplaced } from "../../data";
import { currentTransport, setTransport } from "../../bridge/transport";
import { settingsStore } from "../settingsStore";
import { openPageDatabase, type PageDatabase } from "../../data/testing/databases";
import { clearTables, storedSettings } from "../testing/database";
import { decodeKey } from "../../data/keyCodec";
import { SyncSection } from "./SyncSection";

const TOKEN = "panel-token-8d2e";
let t: PageDatabase;
let git: GitServer;
let repoCount = 0;
const initialSettings = settingsStore.getState();
const store = () => settingsStore.getState();

// A sync through the real bridge takes several seconds on a busy machine.
configure({ asyncUtilTimeout: 30_000 });

beforeAll(async () => {
  git = await startGitServer(TOKEN);
  t = await openPageDatabase();
}, 60_000);
afterAll(async () => {
  await t?.stop();
  await git?.stop();
});
beforeEach(async () => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  await clearTables(t.db);
  await t.db.execute("DELETE FROM tasks");
  settingsStore.setState(initialSettings, true);
  notify.mockClear();
});
afterEach(() => cleanup());

const panel = () => within(screen.getByRole("region", { name: "云同步" }));
const notify = vi.fn<(message: string) => void>();

async function renderSection() {
  render(<SyncSection notify={notify} />);
  await store().loadFromDB();
}

async function openPanel(repo: string) {
  const user = userEvent.setup({ delay: null });
  await renderSection();
  await user.click(panel().getByRole("button", { name: "开启云同步" }));
  const risk = within(screen.getByRole("dialog", { name: "⚠️ 危险操作" }));
  expect(risk.getByText("开启云同步后，数据将被推送到远程仓库。如果远程仓库已有数据，可能发生冲突或覆盖。")).toBeTruthy();
  await user.click(risk.getByRole("button", { name: "我已了解风险，继续" }));
  await user.type(panel().getByLabelText("仓库地址"), git.url(repo));
  return user;
}

function newRepo(): string {
  repoCount += 1;
  git.createRepo(`panel${repoCount}`);
  return `panel${repoCount}`;
}

describe("the sync panel", () => {
  it("tests the connection of an empty repository, syncs into it, and never shows the stored token", async () => {
    const repo = newRepo();
    await t.db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', 'task', 'c', 'u')");
    const user = await openPanel(repo);
    expect(panel().getByRole("button", { name: "立即同步" })).toHaveProperty("disabled", true);
    await user.type(panel().getByLabelText("访问令牌"), TOKEN);
    await waitFor(() => expect(store().syncTokenEncoded).not.toBe(""));
    expect(panel().getByText("未测试")).toBeTruthy();

    await user.click(panel().getByRole("button", { name: "测试连接" }));
    await waitFor(() => expect(panel().getByText("已连接（空仓库）")).toBeTruthy());
    expect(notify).toHaveBeenLastCalledWith("连接成功：远程仓库为空，首次同步将写入本地数据");

    const replaced = vi.fn();
    const stopListening = onDataReplaced(replaced);
    await user.click(panel().getByRole("button", { name: "立即同步" }));
    await waitFor(() => expect(notify).toHaveBeenLastCalledWith("同步完成"));
    stopListening();
    expect(replaced, "the screens are told to read their rows again").toHaveBeenCalled();
    expect(panel().getByText("状态：空闲")).toBeTruthy();
    expect(panel().getByText(/^最后同步：.+（\d{4}-\d\d-\d\d \d\d:\d\d）$/)).toBeTruthy();
    const dir = mkdtempSync(join(tmpdir(), "quenlow-panel-"));
    execFileSync("git", ["clone", "--quiet", git.repoPath(repo), dir]);
    expect(readFileSync(join(dir, "data/tasks.sql"), "utf8")).toContain("VALUES ('t1', 'task'");
    rmSync(dir, { recursive: true, force: true });
    await user.click(panel().getByRole("button", { name: "测试连接" }));
    await waitFor(() => expect(panel().getByText("已连接")).toBeTruthy());
    expect(notify).toHaveBeenLastCalledWith("连接成功");

    // Opened again, the token field is empty and only says that a token is set.
    cleanup();
    await renderSection();
    const field = panel().getByLabelText("访问令牌") as HTMLInputElement;
    expect(field.value).toBe("");
    expect(field.placeholder).toBe("已设置令牌（输入新令牌可替换）");
    expect(document.body.innerHTML).not.toContain(TOKEN);
    expect((await storedSettings(t.db)).syncTokenEncoded).not.toContain(TOKEN);
  }, 120_000);

  it("keeps the stored token when the field is emptied, removes it only on request, and shows a failed save", async () => {
    const user = await openPanel(newRepo());
    const field = () => panel().getByLabelText("访问令牌");
    await user.type(field(), TOKEN);
    await waitFor(() => expect(store().syncTokenEncoded).not.toBe(""));
    const stored = store().syncTokenEncoded;
    cleanup();
    await renderSection();

    await user.type(field(), "typo");
    await waitFor(() => expect(store().syncTokenEncoded).not.toBe(stored));
    await user.clear(field());
    expect(store().syncTokenEncoded).toBe(stored);
    await waitFor(async () => expect((await storedSettings(t.db)).syncTokenEncoded).toBe(stored));

    await user.click(panel().getByRole("button", { name: "清除令牌" }));
    await waitFor(async () => expect((await storedSettings(t.db)).syncTokenEncoded ?? "").toBe(""));
    expect(notify).toHaveBeenLastCalledWith("访问令牌已清除");

    vi.spyOn(store(), "setSyncToken").mockRejectedValue(new Error("secret service unavailable"));
    await user.type(field(), "x");
    await waitFor(() => expect(notify).toHaveBeenLastCalledWith("保存访问令牌失败：secret service unavailable"));
  }, 60_000);

  it.each([
    { erase: "selecting the text and erasing it", tokenBefore: false, keys: "{Control>}a{/Control}{Backspace}" },
    { erase: "erasing it key by key", tokenBefore: false, keys: "{Backspace}".repeat(TOKEN.length) },
    { erase: "selecting the text and erasing it", tokenBefore: true, keys: "{Control>}a{/Control}{Backspace}" },
  ])("after typing a token, $erase keeps a token stored (one stored before: $tokenBefore)", async ({ tokenBefore, keys }) => {
    const user = await openPanel(newRepo());
    const field = () => panel().getByLabelText("访问令牌");
    let expected = TOKEN;
    if (tokenBefore) {
      await user.type(field(), "earlier-token");
      await waitFor(async () => expect(await decodeKey(store().syncTokenEncoded)).toBe("earlier-token"));
      cleanup();
      await renderSection();
      expected = "earlier-token";
    }
    await user.type(field(), TOKEN);
    await waitFor(async () => expect(await decodeKey(store().syncTokenEncoded)).toBe(TOKEN));
    await user.type(field(), keys);
    expect((field() as HTMLInputElement).value).toBe("");
    await waitFor(async () => expect(await decodeKey((await storedSettings(t.db)).syncTokenEncoded ?? "")).toBe(expected));
    expect(await decodeKey(store().syncTokenEncoded)).toBe(expected);
    expect(panel().getByRole("button", { name: "立即同步" })).toHaveProperty("disabled", false);
    expect(panel().getByRole("button", { name: "清除令牌" })).toBeTruthy();
  }, 60_000);

  it("tells the step a long sync is at in the status line, and the end of it", async () => {
    const user = await openPanel(newRepo());
    await user.type(panel().getByLabelText("访问令牌"), TOKEN);
    await waitFor(() => expect(store().syncTokenEncoded).not.toBe(""));
    // The server's answer to the first fetch is held until the step is shown.
    const inner = currentTransport();
    if (!inner) throw new Error("no transport");
    let release = () => undefined as void;
    const held = new Promise<void>((resolve) => (release = resolve));
    setTransport(async (request) => {
      const url = (request.args as { clientConfig?: { url?: string } }).clientConfig?.url ?? "";
      if (url.endsWith("/info/refs?service=git-upload-pack")) await held;
      return inner(request);
    });
    try {
      await user.click(panel().getByRole("button", { name: "立即同步" }));
      await waitFor(() => expect(panel().getByText("正在获取远程数据")).toBeTruthy());
      expect(store().syncStatus).toBe("pushing");
      release();
      await waitFor(() => expect(notify).toHaveBeenLastCalledWith("同步完成"));
    } finally {
      release();
      setTransport(inner);
    }
    expect(panel().getByText("状态：空闲")).toBeTruthy();
    expect(panel().queryByText(/^正在/)).toBeNull();
  }, 60_000);

  it("names a remote table file that cannot be read and says nothing of it changed", async () => {
    const repo = newRepo();
    await t.db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', 'mine', 'c', 'u')");
    const user = await openPanel(repo);
    await user.type(panel().getByLabelText("访问令牌"), TOKEN);
    await waitFor(() => expect(store().syncTokenEncoded).not.toBe(""));
    await user.click(panel().getByRole("button", { name: "立即同步" }));
    await waitFor(() => expect(notify).toHaveBeenLastCalledWith("同步完成"));

    const dir = mkdtempSync(join(tmpdir(), "quenlow-panel-"));
    execFileSync("git", ["clone", "--quiet", git.repoPath(repo), dir]);
    writeFileSync(join(dir, "data/tasks.sql"), "INSERT OR REPLACE INTO tasks (id, title) VALUES ('t1', 'unclosed);");
    const who = ["-c", "user.name=other", "-c", "user.email=other@example.invalid"];
    execFileSync("git", [...who, "commit", "--quiet", "-am", "damaged"], { cwd: dir });
    execFileSync("git", ["push", "--quiet", "origin", "main"], { cwd: dir });
    rmSync(dir, { recursive: true, force: true });

    await user.click(panel().getByRole("button", { name: "立即同步" }));
    await waitFor(() => expect(notify).toHaveBeenLastCalledWith("同步失败"));
    expect(panel().getByText(/^错误：远程仓库中的 data\/tasks\.sql（第 1 条语句） 无法读取，本次同步未更改这些表的任何数据/)).toBeTruthy();
    const rows = await t.db.select<{ title: string }>("SELECT title FROM tasks");
    expect(rows).toEqual([{ title: "mine" }]);
  }, 60_000);

  it("shows a failed push and does not pull", async () => {
    const repo = newRepo();
    const user = await openPanel(repo);
    await user.type(panel().getByLabelText("访问令牌"), "wrong");
    await waitFor(() => expect(store().syncTokenEncoded).not.toBe(""));
    const pull = vi.spyOn(store(), "syncPullAction");
    await user.click(panel().getByRole("button", { name: "立即同步" }));
    await waitFor(() => expect(notify).toHaveBeenLastCalledWith("同步失败"));
    expect(panel().getByText(/^错误：推送失败: .*401/)).toBeTruthy();
    expect(pull).not.toHaveBeenCalled();
  }, 60_000);

  it("asks for a strategy on the first pull and confirms an overwrite", async () => {
    const repo = newRepo();
    const user = await openPanel(repo);
    await user.type(panel().getByLabelText("访问令牌"), TOKEN);
    await waitFor(() => expect(store().syncTokenEncoded).not.toBe(""));
    const pull = vi.spyOn(store(), "syncPullAction");
    await user.click(panel().getByRole("button", { name: "拉取远程数据" }));
    const choice = within(screen.getByRole("dialog", { name: "拉取远程数据" }));
    expect(choice.getByRole("button", { name: "开始拉取" })).toBeTruthy();
    await user.click(choice.getByRole("radio", { name: /用远程覆盖本地（本地数据将丢失！）/ }));
    await user.click(choice.getByRole("button", { name: "确认覆盖" }));
    const confirm = within(screen.getByRole("dialog", { name: "⚠️ 再次确认" }));
    expect(confirm.getByText("此操作将用远程数据覆盖本地所有数据，本地数据将丢失且无法恢复！")).toBeTruthy();
    await user.click(confirm.getByRole("button", { name: "确认，执行覆盖" }));
    expect(pull).toHaveBeenCalledWith("remote-overwrite");
    await waitFor(() => expect(store().syncStatus).toBe("idle"));
    expect(screen.queryByRole("dialog")).toBeNull();
  }, 60_000);
});

// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AboutPanel } from "./AboutPanel";
import { bytesRoute, jsonRoute, setUpUpdateSite } from "./testing/updateSite";
import { UpdateDialog } from "./UpdateDialog";
import { updaterService } from "./updaterService";
import { updaterStore } from "./updaterStore";
import { validateLatestJson } from "./updateTransport";

const t = setUpUpdateSite();
const PACKAGE = new Uint8Array(2 * 1024 * 1024).map((_, i) => i % 251);

beforeEach(() => {
  updaterStore.getState().reset();
});
afterEach(cleanup);

const manifest = () => ({
  version: "2.0.0",
  releaseDate: "2026-12-01",
  releaseNotes: "修复若干问题\n提升性能",
  platforms: { linux: { url: "pkg/q.deb", size: PACKAGE.length, arch: "x86_64", signature: t.sign(PACKAGE) } },
});

describe("UpdateDialog", () => {
  it("shows a download without a total as ? megabytes and cannot be closed while it runs", () => {
    const onClose = vi.fn();
    const store = updaterStore.getState();
    store.setCurrentVersion("1.0.0");
    store.setRemoteVersionInfo(validateLatestJson(manifest()));
    store.setCheckStatus("update-available");
    store.setDownloadStatus("downloading");
    store.setDownloadProgress({ loaded: 3 * 1024 * 1024, total: 0, percent: 0 });
    render(<UpdateDialog open onClose={onClose} />);
    expect(screen.getByText("0.0%")).toBeTruthy();
    expect(screen.getByText("3.0 / ? MB")).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    expect(updaterStore.getState().downloadStatus).toBe("downloading");
  });

  it("from the about panel: checks, shows the new version and its notes, downloads, opens the package and exits", async () => {
    updaterService.setSiteUrl(`${t.site}/`);
    t.routes.set("/updates/latest.json", jsonRoute(200, manifest()));
    t.routes.set("/updates/pkg/q.deb", bytesRoute(PACKAGE, { pieces: 8, gapMs: 10 }));
    const user = userEvent.setup({ delay: null });
    render(<AboutPanel />);
    expect((screen.getByLabelText("更新站点 URL") as HTMLInputElement).value).toBe(t.site);
    await user.click(screen.getByRole("button", { name: "检查更新" }));
    await waitFor(() => expect(screen.getByText("发现新版本")).toBeTruthy(), { timeout: 10000 });
    expect(screen.getByRole("dialog").textContent).toContain("当前版本：v1.0.0 → 最新版本：v2.0.0");
    expect(screen.getByText(/修复若干问题/).textContent).toBe("修复若干问题\n提升性能");
    await user.click(screen.getByRole("button", { name: "立即下载安装" }));
    await waitFor(async () => expect((await t.bridge.desktopEvents()).exits).toEqual([0]), { timeout: 10000 });
    expect((await t.bridge.desktopEvents()).opened).toEqual([expect.stringMatching(/\/Quenlow_2\.0\.0_setup\.deb$/)]);
    await waitFor(() => expect(screen.getByText("下载完成")).toBeTruthy(), { timeout: 10000 });
  });

  it("after a failed check offers a retry that checks again", async () => {
    updaterService.setSiteUrl(t.site);
    t.routes.set("/updates/latest.json", jsonRoute(404, {}));
    vi.spyOn(console, "error").mockImplementation(() => {});
    const user = userEvent.setup({ delay: null });
    render(<UpdateDialog open onClose={() => {}} />);
    await waitFor(() => expect(screen.getByText("检查更新失败")).toBeTruthy(), { timeout: 10000 });
    expect(screen.getByRole("alert").textContent).toBe("检查更新失败，请检查网络连接");
    t.routes.set("/updates/latest.json", jsonRoute(200, { ...manifest(), version: "1.0.0" }));
    await user.click(screen.getByRole("button", { name: "重试" }));
    await waitFor(() => expect(screen.getByText("已是最新版本")).toBeTruthy(), { timeout: 10000 });
  });
});

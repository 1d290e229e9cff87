import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { message } from "./dialog";
import { exit } from "./process";
import { openPath } from "./shell";
import { hide, internalToggleMaximize, isMaximized, minimize, startDragging, toggleMaximize } from "./window";
import { getIdentifier, getName, getVersion } from "./app";
import { startBridgeServer, type BridgeServer } from "./testing/bridgeServer";

let server: BridgeServer;

beforeAll(async () => {
  server = await startBridgeServer();
});

afterAll(async () => {
  await server.stop();
});

describe("desktop helpers through the real bridge", () => {
  it("answers the app getters", async () => {
    expect([await getVersion(), await getName(), await getIdentifier()]).toEqual(["1.0.0", "Quenlow", "com.quenlow.app"]);
  });

  it("shows the alert, opens links and asks to exit", async () => {
    await message("数据库初始化失败，部分功能可能不可用，请重启应用或联系技术支持");
    await openPath("https://example.com/docs");
    await expect(openPath("/etc/passwd")).rejects.toThrow(
      "Scoped command argument at position 0 must match regex validation ^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+",
    );
    await exit(0);
    const events = await server.desktopEvents();
    expect(events.messages).toEqual([
      { title: "Quenlow", message: "数据库初始化失败，部分功能可能不可用，请重启应用或联系技术支持", kind: "info" },
    ]);
    expect(events.opened).toEqual(["https://example.com/docs"]);
    expect(events.exits).toEqual([0]);
  });

  it("drives the title bar's window commands", async () => {
    expect(await isMaximized()).toBe(false);
    await toggleMaximize();
    expect(await isMaximized()).toBe(true);
    await internalToggleMaximize();
    expect(await isMaximized()).toBe(false);
    await minimize();
    await startDragging();
    await hide();
    expect((await server.desktopEvents()).window).toEqual([
      "toggle_maximize",
      "toggle_maximize",
      "minimize",
      "start_dragging",
      "hide",
    ]);
  });
});

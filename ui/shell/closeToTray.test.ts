import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { isCloseToTray, setCloseToTray } from "../bridge/window";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { currentTransport, setTransport } from "../bridge/transport";
import { settingsStore } from "../settings";
import { reportCloseToTray } from "./closeToTray";

const initialState = settingsStore.getState();
let server: BridgeServer;
let stop: (() => void) | undefined;

beforeAll(async () => {
  server = await startBridgeServer();
});
afterAll(async () => {
  await server.stop();
});
beforeEach(async () => {
  settingsStore.setState(initialState, true);
  await setCloseToTray(true);
});
afterEach(() => {
  stop?.();
  stop = undefined;
  vi.restoreAllMocks();
});

/** Waits until the host holds `expected`, as a close would read it. */
async function hostHolds(expected: boolean): Promise<void> {
  await vi.waitFor(async () => expect(await isCloseToTray()).toBe(expected));
}

describe("reportCloseToTray through the real bridge", () => {
  it("tells the host the loaded setting and every change, and nothing before the load or after stopping", async () => {
    settingsStore.setState({ loaded: false, minimizeToTray: false });
    stop = reportCloseToTray();
    // Before the load the value is only the default: the host keeps its own.
    expect(await isCloseToTray()).toBe(true);

    settingsStore.setState({ loaded: true });
    await hostHolds(false);
    settingsStore.setState({ minimizeToTray: true });
    await hostHolds(true);
    settingsStore.setState({ minimizeToTray: false });
    await hostHolds(false);

    stop();
    stop = undefined;
    settingsStore.setState({ minimizeToTray: true });
    // A round trip after the change: a report sent by it would have arrived.
    expect(await isCloseToTray()).toBe(false);
  });

  it("reports at once when the settings were loaded before it started", async () => {
    settingsStore.setState({ loaded: true, minimizeToTray: false });
    stop = reportCloseToTray();
    await hostHolds(false);
  });

  it("logs a failed report and makes it again at the next change of the settings", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const real = currentTransport();
    if (!real) throw new Error("the bridge server is not the transport");
    let refuse = true;
    setTransport((request) =>
      refuse && request.cmd === "plugin:window|set_close_to_tray" ? Promise.reject(new Error("the host is busy")) : real(request),
    );
    try {
      settingsStore.setState({ loaded: true, minimizeToTray: false });
      stop = reportCloseToTray();
      await vi.waitFor(() =>
        expect(logged).toHaveBeenCalledWith("[LifecycleManager] telling the host 关闭时最小化到托盘 failed:", expect.any(Error)),
      );
      expect(await isCloseToTray()).toBe(true);

      refuse = false;
      settingsStore.setState({ fontSize: initialState.fontSize + 1 });
      await hostHolds(false);
      expect(logged).toHaveBeenCalledTimes(1);
    } finally {
      setTransport(real);
    }
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { lazy } from "react";
import type { ComponentType } from "react";
import { BrowserRouter, Link, MemoryRouter } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RoutedScreen } from "./App";
import { AppRoutes, SCREEN_ROUTES } from "./routes";
import type { ScreenRoute } from "./routes";

vi.mock("./reloadPage", () => ({ reloadPage: vi.fn() }));
const { reloadPage } = await import("./reloadPage");

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** Every route of the table with a screen that names its path. */
const marked: ScreenRoute[] = SCREEN_ROUTES.map(({ path }) => ({
  path,
  screen: () => <p>screen {path}</p>,
}));

describe("route table", () => {
  it("lists exactly the paths of the page", () => {
    expect(SCREEN_ROUTES.map((r) => r.path)).toEqual([
      "/onboarding", "/home", "/tools", "/exercise", "/notes", "/notes/:id",
      "/knowledge", "/insights", "/tasks", "/chat", "/settings",
    ]);
  });

  it.each([
    ["/home", "screen /home"],
    ["/notes", "screen /notes"],
    ["/notes/42", "screen /notes/:id"],
    ["/chat?taskTitle=x", "screen /chat"],
    ["/onboarding", "screen /onboarding"],
  ])("%s shows %s", (path, text) => {
    render(
      <MemoryRouter initialEntries={[path]}>
        <AppRoutes routes={marked} />
      </MemoryRouter>,
    );
    expect(screen.getByText(text)).toBeTruthy();
  });

  it.each(["/nowhere", "/HOME", "/notes/1/2"])("%s shows an empty frame", (path) => {
    const { container } = render(
      <MemoryRouter initialEntries={[path]}>
        <main>
          <AppRoutes routes={marked} />
        </main>
      </MemoryRouter>,
    );
    expect(container.querySelector("main")?.childNodes.length).toBe(0);
  });

  it("shows an empty frame for a route whose screen does not exist yet", () => {
    const { container } = render(
      <MemoryRouter initialEntries={["/later"]}>
        <main>
          <AppRoutes routes={[...SCREEN_ROUTES, { path: "/later" }]} />
        </main>
      </MemoryRouter>,
    );
    expect(container.querySelector("main")?.childNodes.length).toBe(0);
  });

  it.each(["/", "/index.html"])("leads %s to /home in place of its history entry, so Back does not return to it", async (entry) => {
    window.history.replaceState(null, "", "/before");
    window.history.pushState(null, "", entry);
    const length = window.history.length;
    render(
      <BrowserRouter>
        <AppRoutes routes={marked} />
      </BrowserRouter>,
    );
    expect(window.location.pathname).toBe("/home");
    expect(window.history.length).toBe(length);
    expect(screen.getByText("screen /home")).toBeTruthy();

    await act(async () => {
      window.history.back();
      await new Promise((resolve) => window.addEventListener("popstate", resolve, { once: true }));
    });
    expect(window.location.pathname).toBe("/before");
  });
});

describe("routed screen", () => {
  it("shows the three loading dots while a screen is prepared, then the screen", async () => {
    let ready!: (module: { default: ComponentType }) => void;
    const Later = lazy(() => new Promise<{ default: ComponentType }>((resolve) => (ready = resolve)));
    render(
      <MemoryRouter initialEntries={["/home"]}>
        <RoutedScreen routes={[{ path: "/home", screen: Later }]} />
      </MemoryRouter>,
    );
    const dots = await screen.findAllByTestId("loading-dot");
    expect(dots.map((dot) => dot.style.animationDelay)).toEqual(["0s", "0.2s", "0.4s"]);
    await act(async () => ready({ default: () => <p>首页内容</p> }));
    expect(await screen.findByText("首页内容")).toBeTruthy();
    expect(screen.queryByTestId("loading-dot")).toBeNull();
  });

  it("turns a failing screen into the error view, which clears when the path changes", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const Broken = () => {
      throw new Error("render failed");
    };
    render(
      <MemoryRouter initialEntries={["/tasks"]}>
        <Link to="/home">去首页</Link>
        <RoutedScreen routes={[{ path: "/tasks", screen: Broken }, { path: "/home", screen: () => <p>首页内容</p> }]} />
      </MemoryRouter>,
    );
    expect(screen.getByRole("heading", { name: "出了点问题" })).toBeTruthy();
    expect(screen.getByText("应用发生错误，请刷新页面或重启应用")).toBeTruthy();

    fireEvent.click(screen.getByText("去首页"));
    expect(screen.queryByText("出了点问题")).toBeNull();
    expect(screen.getByText("首页内容")).toBeTruthy();
  });

  it("reloads the page from the error view's button", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const Broken = () => {
      throw new Error("render failed");
    };
    render(
      <MemoryRouter initialEntries={["/tasks"]}>
        <RoutedScreen routes={[{ path: "/tasks", screen: Broken }]} />
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByRole("button", { name: "刷新页面" }));
    expect(reloadPage).toHaveBeenCalledTimes(1);
  });
});

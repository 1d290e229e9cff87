// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../../bridge/testing/bridgeServer";
import type { Database } from "../../data/database";
import { openPageDatabase } from "../../data/testing/databases";
import { mindmapRepository } from "./mindmapRepository";
import { mindmapStore } from "./mindmapStore";
import { MindmapTab } from "./MindmapTab";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(async () => {
  await db.execute("DELETE FROM mindmaps");
  mindmapStore.setState({ maps: [], loaded: false });
});
afterEach(cleanup);

const pill = (id: string) => document.querySelector<HTMLElement>(`[data-mindmap-node="${id}"]`);
const storedRoot = async () => (await mindmapRepository.findById("mm1"))!.root;

async function openSeed() {
  render(<MindmapTab />);
  await waitFor(() => expect(pill("root")).not.toBeNull());
}

function nodeButton(id: string, name: string) {
  fireEvent.mouseEnter(pill(id)!.parentElement!);
  return within(pill(id)!.parentElement!).getByRole("button", { name });
}

describe("the mind-map tab", () => {
  it("draws the seed with own colours first, then the colour of the depth", async () => {
    await openSeed();
    const colours = Object.fromEntries(["root", "c1", "c2", "c3", "c1a", "c2c", "c3b"].map((id) => [id, pill(id)!.style.backgroundColor]));
    expect(colours).toEqual({
      root: "rgb(59, 130, 246)",
      c1: "rgb(59, 130, 246)",
      c2: "rgb(139, 92, 246)",
      c3: "rgb(16, 185, 129)",
      c1a: "rgb(16, 185, 129)",
      c2c: "rgb(16, 185, 129)",
      c3b: "rgb(16, 185, 129)",
    });
  });

  it("collapses a node to \"<n> items\", stores it, and expands it again from that line", async () => {
    await openSeed();
    fireEvent.click(pill("c2")!);
    expect(await screen.findByText("3 items")).toBeTruthy();
    expect(pill("c2a")).toBeNull();
    await waitFor(async () => expect((await storedRoot()).children[1].collapsed).toBe(true));
    fireEvent.click(screen.getByText("3 items"));
    await waitFor(() => expect(pill("c2a")).not.toBeNull());
  });

  it("adds a child from the field, ignores a blank name, and leaves the root when asked to delete it", async () => {
    await openSeed();
    fireEvent.click(nodeButton("c3", "添加子节点"));
    fireEvent.keyDown(screen.getByPlaceholderText("节点名称"), { key: "Enter" });
    expect(screen.queryByPlaceholderText("节点名称")).toBeNull();
    fireEvent.click(nodeButton("c3", "添加子节点"));
    fireEvent.change(screen.getByPlaceholderText("节点名称"), { target: { value: "  引导词 " } });
    fireEvent.keyDown(screen.getByPlaceholderText("节点名称"), { key: "Enter" });
    await screen.findByText("引导词");
    fireEvent.click(nodeButton("root", "删除节点"));
    fireEvent.click(nodeButton("c1", "删除节点"));
    await waitFor(() => expect(pill("c1")).toBeNull());
    const root = await storedRoot();
    expect(root.children.map((c) => c.id)).toEqual(["c2", "c3"]);
    expect(root.children[1].children.map((c) => c.label)).toEqual(["逗号分隔", "不能用that", "引导词"]);
  });

  it("shows a node's buttons while it has the focus, and adds and deletes from the keyboard", async () => {
    await openSeed();
    const node = () => within(pill("c3")!.parentElement!);
    expect(node().queryByRole("button", { name: "添加子节点" })).toBeNull();
    act(() => pill("c3")!.focus());
    const add = node().getByRole("button", { name: "添加子节点" });
    act(() => add.focus());
    expect(node().getByRole("button", { name: "删除节点" })).toBeTruthy();
    fireEvent.click(add);
    const field = screen.getByPlaceholderText("节点名称");
    fireEvent.change(field, { target: { value: "引导词" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await screen.findByText("引导词");
    expect(document.activeElement).toBe(pill("c3"));
    fireEvent.keyDown(pill("c1")!, { key: "Delete" });
    await waitFor(() => expect(pill("c1")).toBeNull());
    const root = await storedRoot();
    expect(root.children.map((c) => c.id)).toEqual(["c2", "c3"]);
    expect(root.children[1].children.map((c) => c.label)).toEqual(["逗号分隔", "不能用that", "引导词"]);
    act(() => pill("c2")!.focus());
    expect(within(pill("c2")!.parentElement!).getByRole("button", { name: "删除节点" })).toBeTruthy();
    act(() => pill("c2")!.blur());
    expect(within(pill("c2")!.parentElement!).queryByRole("button", { name: "删除节点" })).toBeNull();

    // A press of the pointer focuses the button too, but the buttons go with the pointer.
    const rootNode = pill("root")!.parentElement!;
    fireEvent.mouseEnter(rootNode);
    const remove = within(rootNode).getByRole("button", { name: "删除节点" });
    fireEvent.mouseDown(remove);
    act(() => remove.focus());
    fireEvent.mouseUp(remove);
    fireEvent.click(remove);
    fireEvent.mouseLeave(rootNode);
    expect(within(rootNode).queryByRole("button", { name: "删除节点" })).toBeNull();
  });

  it("renames a node by a double click, F2 or its menu, stores it, and keeps the label on Escape or a blank name", async () => {
    const user = userEvent.setup({ delay: null });
    await openSeed();
    const label = async (id: string) => {
      const find = (node: { id: string; label: string; children: unknown[] }): string | undefined =>
        node.id === id ? node.label : (node.children as (typeof node)[]).map(find).find(Boolean);
      return find(await storedRoot());
    };
    const field = () => screen.getByRole("textbox", { name: "节点名称" });

    await user.dblClick(pill("c3a")!);
    expect((field() as HTMLInputElement).value).toBe("逗号分隔");
    await user.clear(field());
    await user.type(field(), "  用逗号隔开 {Enter}");
    await waitFor(async () => expect(await label("c3a")).toBe("用逗号隔开"));
    expect(pill("c3a")!.textContent).toBe("用逗号隔开");

    act(() => pill("c3b")!.focus());
    fireEvent.keyDown(pill("c3b")!, { key: "F2" });
    await user.clear(field());
    await user.type(field(), "   {Enter}");
    expect(pill("c3b")!.textContent).toBe("不能用that");
    fireEvent.keyDown(pill("c3b")!, { key: "F2" });
    await user.type(field(), "xyz{Escape}");
    expect(pill("c3b")!.textContent).toBe("不能用that");

    fireEvent.contextMenu(pill("c2")!, { clientX: 40, clientY: 50 });
    const menu = within(screen.getByRole("menu"));
    expect(menu.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["重命名", "添加子节点", "折叠", "删除节点"]);
    await user.click(menu.getByRole("menuitem", { name: "重命名" }));
    expect(screen.queryByRole("menu")).toBeNull();
    await user.clear(field());
    await user.type(field(), "关系副词们");
    act(() => field().blur());
    await waitFor(async () => expect(await label("c2")).toBe("关系副词们"));
    expect(await label("c3b")).toBe("不能用that");

    fireEvent.contextMenu(pill("root")!, { clientX: 10, clientY: 10 });
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["重命名", "添加子节点", "折叠"]);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("gives the focus back to a pill renamed from the keyboard, and no later frame takes it from a field opened next", async () => {
    // Frames run only when the test says, as late as a loaded machine runs them.
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    try {
      const user = userEvent.setup({ delay: null });
      await openSeed();
      act(() => pill("c3b")!.focus());
      fireEvent.keyDown(pill("c3b")!, { key: "F2" });
      await user.type(screen.getByRole("textbox", { name: "节点名称" }), "{Escape}");
      expect(document.activeElement).toBe(pill("c3b"));
      fireEvent.contextMenu(pill("c2")!, { clientX: 40, clientY: 50 });
      await user.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "重命名" }));
      act(() => frames.splice(0).forEach((frame) => frame(performance.now())));
      expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "节点名称" }));
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("adds, collapses and deletes from a node's menu", async () => {
    const user = userEvent.setup({ delay: null });
    await openSeed();
    const choose = async (id: string, item: string) => {
      fireEvent.contextMenu(pill(id)!, { clientX: 10, clientY: 10 });
      await user.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: item }));
    };
    await choose("c3b", "添加子节点");
    await user.type(screen.getByPlaceholderText("节点名称"), "例句{Enter}");
    await screen.findByText("例句");
    await choose("c1", "折叠");
    expect(await screen.findByText("4 items")).toBeTruthy();
    await choose("c2", "删除节点");
    await waitFor(() => expect(pill("c2")).toBeNull());
    const root = await storedRoot();
    expect(root.children.map((c) => [c.id, c.collapsed ?? false])).toEqual([["c1", true], ["c3", false]]);
    expect(root.children[1].children[1].children.map((c) => c.label)).toEqual(["例句"]);
  });

  it("keeps every character of a title typed quickly, and never stores a blank one", async () => {
    await openSeed();
    const field = screen.getByLabelText("标题") as HTMLInputElement;
    for (const text of ["定", "定语", "定语从", "定语从句2"]) fireEvent.change(field, { target: { value: text } });
    expect(field.value).toBe("定语从句2");
    await waitFor(async () => expect((await mindmapRepository.findById("mm1"))!.title).toBe("定语从句2"));
    fireEvent.change(field, { target: { value: "  " } });
    fireEvent.blur(field);
    expect(field.value).toBe("定语从句2");
    expect((await mindmapRepository.findById("mm1"))!.title).toBe("定语从句2");
  });

  it("creates a map with Enter in the dialog's title, and not for a blank one", async () => {
    const user = userEvent.setup({ delay: null });
    await openSeed();
    fireEvent.click(screen.getByRole("button", { name: /新建导图/ }));
    const title = within(screen.getByRole("dialog")).getByLabelText("标题");
    await user.type(title, "  {Enter}");
    expect(screen.getByRole("dialog")).toBeTruthy();
    await user.type(title, "数列{Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(pill("root")!.textContent).toBe("数列");
    expect((await mindmapRepository.findAll()).map((map) => map.title)).toContain("数列");
  });

  it("creates a map from the dialog and shows it; removing it shows the first map again", async () => {
    await openSeed();
    fireEvent.click(screen.getByRole("button", { name: /新建导图/ }));
    const dialog = within(screen.getByRole("dialog"));
    fireEvent.click(dialog.getByRole("button", { name: "创建" }));
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.change(dialog.getByLabelText("标题"), { target: { value: " 三角函数 " } });
    fireEvent.click(dialog.getByRole("button", { name: "创建" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(pill("root")!.textContent).toBe("三角函数");
    fireEvent.click(screen.getByRole("button", { name: "删除 三角函数" }));
    await waitFor(() => expect(pill("root")!.textContent).toBe("定语从句"));
  });
});

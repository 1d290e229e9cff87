// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Dialog } from "./Dialog";

function renderDialog(props: { open?: boolean; size?: "sm" | "md" | "lg" } = {}) {
  const onClose = vi.fn();
  render(
    <Dialog
      open={props.open ?? true}
      onClose={onClose}
      title="新建任务"
      description="填写标题"
      size={props.size}
    >
      <p>正文内容</p>
    </Dialog>,
  );
  const panel = screen.queryByRole("dialog");
  return { onClose, panel, layer: panel?.parentElement ?? null };
}

function selectText(node: Node) {
  const range = document.createRange();
  range.selectNodeContents(node);
  const selection = window.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
}

afterEach(() => {
  window.getSelection()?.removeAllRanges();
  cleanup();
});

describe("Dialog", () => {
  it("shows nothing while closed and does not listen for Escape", () => {
    const { onClose, panel } = renderDialog({ open: false });
    expect(panel).toBeNull();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
  });

  it("shows the title, description and content in a layer under <body>", () => {
    const { panel, layer } = renderDialog();
    expect(panel).toHaveProperty("textContent", "新建任务填写标题正文内容");
    expect(screen.getByRole("dialog", { name: "新建任务" })).toBe(panel);
    expect(layer?.parentElement).toBe(document.body);
  });

  it.each([
    ["Escape key", () => fireEvent.keyDown(document, { key: "Escape" }), 1],
    ["another key", () => fireEvent.keyDown(document, { key: "Enter" }), 0],
    ["close button", () => fireEvent.click(screen.getByRole("button", { name: "关闭" })), 1],
  ])("%s calls onClose %i time(s)", (_name, act, calls) => {
    const { onClose } = renderDialog();
    act();
    expect(onClose).toHaveBeenCalledTimes(calls);
  });

  // Where the press starts and where the release lands decide whether the
  // dialog closes; releases on the panel bubble up to the layer.
  it.each([
    ["press and release on the backdrop", "layer", "layer", 1],
    ["press on the backdrop, release in the panel", "layer", "panel", 1],
    ["press in the panel, release on the backdrop", "panel", "layer", 0],
    ["press and release in the panel", "panel", "panel", 0],
    ["press on the content, release on the backdrop", "content", "layer", 0],
  ] as const)("%s closes %i time(s)", (_name, pressOn, releaseOn, calls) => {
    const { onClose, panel, layer } = renderDialog();
    const target = { layer: layer!, panel: panel!, content: screen.getByText("正文内容") };
    fireEvent.mouseDown(target[pressOn]);
    fireEvent.mouseUp(target[releaseOn]);
    expect(onClose).toHaveBeenCalledTimes(calls);
  });

  it("forgets a backdrop press once it has been released", () => {
    const { onClose, panel, layer } = renderDialog();
    fireEvent.mouseDown(layer!);
    fireEvent.mouseUp(layer!);
    fireEvent.mouseDown(panel!);
    fireEvent.mouseUp(layer!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stays open when the gesture ends with text selected", () => {
    const { onClose, layer } = renderDialog();
    fireEvent.mouseDown(layer!);
    selectText(screen.getByText("正文内容"));
    fireEvent.mouseUp(layer!);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("closes when the selection holds only white space", () => {
    const { onClose, layer } = renderDialog();
    const blank = document.createElement("span");
    blank.textContent = "  \n ";
    document.body.append(blank);
    fireEvent.mouseDown(layer!);
    selectText(blank);
    fireEvent.mouseUp(layer!);
    blank.remove();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["sm", "max-w-sm"],
    [undefined, "max-w-md"],
    ["lg", "max-w-lg"],
  ] as const)("size %s limits the panel with %s", (size, widthClass) => {
    const { panel } = renderDialog({ size });
    expect(panel?.classList).toContain(widthClass);
  });
});

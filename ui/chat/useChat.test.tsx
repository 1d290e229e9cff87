// @vitest-environment jsdom
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { chatStore } from "./chatStore";
import type { Message } from "./types";
import { useChat } from "./useChat";

const REPLY: Message = { id: "r", sessionId: "s", role: "assistant", content: "", timestamp: 1, isStreaming: true };

function Reply() {
  const { messages } = useChat(undefined);
  return <output data-testid="reply">{messages.map((m) => m.content).join("")}</output>;
}

const shown = () => screen.getByTestId("reply").textContent;

beforeEach(() => {
  chatStore.setState({ sessionId: "s", messages: [REPLY], isStreaming: true, error: null });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("useChat's paced view of a streaming reply", () => {
  it("shows every piece that arrives while an update's frame is still running", async () => {
    render(<Reply />);
    // Each frame, once the screen has taken its update, one more piece arrives
    // before the frame has ended: the last of them must still be shown.
    const pieces = ["一", "二", "三", "四"];
    const frame = window.requestAnimationFrame.bind(window);
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) =>
      frame((time) => {
        callback(time);
        const next = pieces.shift();
        if (next) chatStore.getState().patchMessage("r", { content: chatStore.getState().messages[0].content + next });
      }),
    );
    chatStore.getState().patchMessage("r", { content: "零" });
    await waitFor(() => expect(shown()).toBe("零一二三四"), { timeout: 5000 });
    expect(pieces).toEqual([]);
  });

  it("takes a burst of pieces in one update and ends on the newest state", async () => {
    render(<Reply />);
    for (const piece of "甲乙丙丁戊") chatStore.getState().patchMessage("r", { content: chatStore.getState().messages[0].content + piece });
    await waitFor(() => expect(shown()).toBe("甲乙丙丁戊"), { timeout: 5000 });
  });
});

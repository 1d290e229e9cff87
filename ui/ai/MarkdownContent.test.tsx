// @vitest-environment jsdom
import { cleanup, fireEvent, render } from "@testing-library/react";
import katex from "katex";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setTransport, type BridgeRequest } from "../bridge/transport";
import { MarkdownContent } from "./MarkdownContent";
import { splitMarkdownBlocks } from "./markdownBlocks";

afterEach(() => {
  cleanup();
  setTransport(undefined);
});

function show(text: string): HTMLElement {
  return render(<MarkdownContent text={text} />).container;
}

describe("MarkdownContent", () => {
  it("shows nothing for an empty text", () => {
    expect(show("").innerHTML).toBe("");
  });

  it.each<[string, string, (root: HTMLElement) => void]>([
    ["a pipe table", "| 公式 | 值 |\n| --- | --- |\n| a | 1 |", (root) => {
      expect([...root.querySelectorAll("th")].map((c) => c.textContent)).toEqual(["公式", "值"]);
      expect(root.querySelector("td")?.textContent).toBe("a");
    }],
    ["a task list", "- [x] 复习\n- [ ] 练习", (root) => {
      const boxes = [...root.querySelectorAll<HTMLInputElement>("input[type=checkbox]")];
      expect(boxes.map((b) => b.checked)).toEqual([true, false]);
    }],
    ["inline math inside a sentence", "面积是 $\\pi r^2$ 平方米", (root) => {
      const math = root.querySelector("p .katex");
      expect(math).not.toBeNull();
      expect(math!.closest(".katex-display")).toBeNull();
      expect(root.querySelector("p")!.textContent).toContain("平方米");
    }],
    ["display math", "$$\n\\frac{a}{b}\n$$", (root) => {
      expect(root.querySelector(".katex-display .katex .mfrac")).not.toBeNull();
    }],
    ["a fenced math block in display mode", "```math\nx^2\n```", (root) => {
      expect(root.querySelector(".katex-display")).not.toBeNull();
      expect(root.querySelector("pre")).toBeNull();
    }],
    ["\\( \\) delimiters left as text", "令 \\(x^2\\) 为", (root) => {
      expect(root.querySelector(".katex")).toBeNull();
      expect(root.textContent).toContain("x^2");
    }],
    ["bad TeX in the error colour with the message as tooltip", "$\\frac{1}{$", (root) => {
      const error = root.querySelector<HTMLElement>(".katex-error");
      expect(error).not.toBeNull();
      expect(error!.style.color).toMatch(/#cc0000|rgb\(204, 0, 0\)/);
      expect(error!.textContent).toContain("\\frac{1}{");
      expect(error!.title).toMatch(/ParseError/);
    }],
    ["Chinese text inside a formula, typeset leniently", "$\\text{速度} = v$", (root) => {
      expect(root.querySelector(".katex")).not.toBeNull();
      expect(root.querySelector(".katex-error")).toBeNull();
    }],
    ["a <b> tag shown literally", "这是 <b>粗体</b>", (root) => {
      expect(root.querySelector("b")).toBeNull();
      expect(root.textContent).toContain("<b>粗体</b>");
    }],
    ["a script tag shown literally", "<script>alert(1)</script>", (root) => {
      expect(root.querySelector("script")).toBeNull();
      expect(root.textContent).toContain("<script>");
    }],
    ["a javascript: link emptied", "[点我](javascript:alert(1))", (root) => {
      const link = root.querySelector("a")!;
      expect(link.textContent).toBe("点我");
      expect(link.getAttribute("href")).toBe("");
    }],
    ["KaTeX \\href with a script scheme not made a link", "$\\href{javascript:alert(1)}{x}$", (root) => {
      expect(root.querySelector("a[href^='javascript']")).toBeNull();
    }],
    ["a remote image offered as a link, not fetched", "![图](https://example.com/a.png)", (root) => {
      expect(root.querySelector("img")).toBeNull();
      const link = root.querySelector("a")!;
      expect(link.getAttribute("href")).toBe("https://example.com/a.png");
      expect(link.textContent).toContain("图");
    }],
    ["strikethrough and literal autolinks", "~~旧~~ 见 https://example.com", (root) => {
      expect(root.querySelector("del")?.textContent).toBe("旧");
      expect(root.querySelector("a")?.getAttribute("href")).toBe("https://example.com");
    }],
  ])("renders %s", (_name, text, check) => {
    check(show(text));
  });

  it("opens links through the shell and never navigates the window", () => {
    const requests: BridgeRequest[] = [];
    setTransport(async (request) => {
      requests.push(request);
      return null;
    });
    const root = show("[文档](https://example.com/doc) 和 [本地](file:///etc/passwd)");
    const [remote, local] = [...root.querySelectorAll("a")];
    const remoteClick = new MouseEvent("click", { bubbles: true, cancelable: true });
    remote.dispatchEvent(remoteClick);
    expect(remoteClick.defaultPrevented).toBe(true);
    fireEvent.click(local);
    expect(requests).toEqual([{ cmd: "plugin:shell|open", args: { path: "https://example.com/doc" } }]);
  });

  it("typesets a formula once and reuses it in later renders", () => {
    const typeset = vi.spyOn(katex, "renderToString");
    const text = "设 $q_{7}^{2}$ 与\n\n$$\n\\sqrt{q_7}\n$$";
    const first = show(text).innerHTML;
    const calls = typeset.mock.calls.length;
    expect(calls).toBe(2);
    cleanup();
    expect(show(`${text}\n\n再来一段 $q_{7}^{2}$`).innerHTML.startsWith(first.slice(0, -"</div>".length))).toBe(true);
    expect(typeset.mock.calls.length).toBe(calls);
    typeset.mockRestore();
  });

  it("keeps blocks apart and parses a text with definitions as a whole", () => {
    const blocks = show("# 标题\n\n段落 $x$\n\n```\ncode\n\nmore\n```");
    expect([...blocks.querySelectorAll(".markdown-block")].map((b) => b.firstElementChild?.tagName)).toEqual(["H1", "P", "PRE"]);
    expect(blocks.querySelector("pre")!.textContent).toBe("code\n\nmore\n");
    cleanup();
    const defined = show("见 [资料][1] 与脚注[^a]。\n\n[1]: https://example.com/ref\n\n[^a]: 注释内容");
    expect(defined.querySelector("a[href='https://example.com/ref']")?.textContent).toBe("资料");
    expect(defined.querySelector("section.footnotes, [data-footnotes]")?.textContent).toContain("注释内容");
  });
});

describe("splitMarkdownBlocks", () => {
  it.each([
    ["paragraphs", "a\n\nb\n", ["a\n", "b\n"]],
    ["a blank line inside fenced code", "```\nx\n\ny\n```\n\nz", ["```\nx\n\ny\n```\n", "z"]],
    ["a blank line inside display math", "$$\na\n\nb\n$$\nafter", ["$$\na\n\nb\n$$\nafter"]],
    ["one-line display math", "$$x$$\n\ny", ["$$x$$\n", "y"]],
    ["an unclosed fence keeps the rest", "```\na\n\nb", ["```\na\n\nb"]],
    ["only blank lines", "\n\n", []],
  ])("%s", (_name, text, blocks) => {
    expect(splitMarkdownBlocks(text)).toEqual(blocks);
  });
});

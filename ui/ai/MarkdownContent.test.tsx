// @vitest-environment jsdom
import { cleanup, fireEvent, render } from "@testing-library/react";
import katex from "katex";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setTransport, type BridgeRequest } from "../bridge/transport";
import ReactMarkdown from "react-markdown";
import { MARKDOWN_PIPELINE, MarkdownContent } from "./MarkdownContent";
import { splitMarkdownBlocks, unfinishedFormulaStart } from "./markdownBlocks";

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

  // The page inserts KaTeX's HTML for the inside of each formula: the result
  // must be the DOM of KaTeX's own output, every time the formula appears.
  it.each<[string, string, string, boolean, number]>([
    ["inline math used twice", "设 $x_{i}^{2}$ 与 $x_{i}^{2}$ 相等", "x_{i}^{2}", false, 2],
    ["display math", "$$\n\\int_0^1 \\frac{a}{b}\\,dx\n$$", "\\int_0^1 \\frac{a}{b}\\,dx", true, 1],
    ["a math fence", "```math\n\\sqrt{y}\n```", "\\sqrt{y}\n", true, 1],
  ])("shows %s as KaTeX typesets it", (_name, text, tex, displayMode, count) => {
    const own = document.createElement("template");
    own.innerHTML = katex.renderToString(tex, { displayMode, trust: false, strict: "error", throwOnError: true });
    const shown = [...show(text).querySelectorAll(displayMode ? ".katex-display" : ".katex")].map((element) => element.outerHTML);
    expect(shown).toEqual(Array(count).fill(own.innerHTML));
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

// The top-level elements of the text rendered in one piece.
function wholeRender(text: string): string[] {
  const root = render(<ReactMarkdown {...MARKDOWN_PIPELINE}>{text}</ReactMarkdown>).container;
  return [...root.children].map((element) => element.outerHTML);
}

function blockRender(root: HTMLElement): string[] {
  return [...root.querySelectorAll(".markdown-block")].flatMap((block) => [...block.children].map((element) => element.outerHTML));
}

const SOLUTION =
  "## 解：求导\n\n设 $f(x) = x^3 - 3x$，则 $f'(x) = 3x^2 - 3$。\n\n" +
  "$$\n\\int_0^{1} f(x)\\,dx = \\left[\\frac{x^4}{4} - \\frac{3x^2}{2}\\right]_0^{1}\n$$\n\n" +
  "| 区间 | $f'(x)$ | 单调性 |\n| --- | --- | --- |\n| $x < -1$ | 正 | 递增 |\n\n" +
  "1. 求导\n\n2. 讨论区间\n\n    - 当 $x > 1$ 时递增\n\n3. 结论\n\n" +
  "**注意** 端点处 `f(1)` 要单独看。\n\n- [x] 完成\n- [ ] 检查\n";

// Short, so that it can be streamed a character at a time; every kind of block that matters.
const STREAMED = "设 $f'(x) = 3x^2$。\n\n$$\n\\frac{a}{b}\n$$\n\n| $x$ | 值 |\n| --- | --- |\n| 1 | 2 |\n\n1. 求导\n\n    - 当 $x > 1$\n\n完";

describe("MarkdownContent block by block", () => {
  it.each<[string, string, number]>([
    ["a list item continued after a blank line", "1. first\n\n2. second\n\n    - nested\n\n3. third", 1],
    ["a loose list, then a paragraph", "- a\n\n- b\n\n段落", 2],
    ["indented code with a blank line inside", "段落\n\n    code1\n\n    code2", 1],
    ["an HTML block that holds a blank line", "段落\n\n<pre>\nx\n\ny\n</pre>\n\n后文", 3],
    ["display math with a blank line inside", "$$\na\n\nb\n$$\n\n后文", 2],
    ["two quotes apart", "> 一\n\n> 二", 2],
    ["paragraphs that start like list markers but are not", "**粗体** 开头\n\n*强调* 段落\n\n1990 年\n\n---\n\n-1 是负数", 5],
    ["a worked solution", SOLUTION, 5],
  ])("renders %s as the whole text renders", (_name, text, blocks) => {
    const whole = wholeRender(text);
    cleanup();
    const root = show(text);
    expect(root.querySelectorAll(".markdown-block")).toHaveLength(blocks);
    expect(blockRender(root)).toEqual(whole);
  });

  it("ends a reply streamed one character at a time in the same DOM as the reply rendered at once, never showing raw TeX", () => {
    const view = render(<MarkdownContent text="" streaming />);
    for (let end = 1; end <= STREAMED.length; end++) {
      view.rerender(<MarkdownContent text={STREAMED.slice(0, end)} streaming />);
      const shown = view.container.cloneNode(true) as HTMLElement;
      shown.querySelectorAll(".katex, code").forEach((element) => element.remove());
      expect(shown.textContent).not.toMatch(/[$\\]/);
      expect(view.container.querySelector(".katex-error")).toBeNull();
    }
    view.rerender(<MarkdownContent text={STREAMED} />);
    const streamed = [...view.container.querySelectorAll(".markdown-block")].map((block) => block.innerHTML);
    cleanup();
    const atOnce = [...show(STREAMED).querySelectorAll(".markdown-block")].map((block) => block.innerHTML);
    expect(atOnce).toHaveLength(4);
    expect(streamed).toEqual(atOnce);
  });

  it.each<[string, string, string, string]>([
    ["inline", "面积是 $\\pi r", "面积是 $\\pi r^2$ 平方米", ".katex"],
    ["display", "推导：\n\n$$\n\\frac{a}", "推导：\n\n$$\n\\frac{a}{b}\n$$", ".katex-display .mfrac"],
    ["in a math fence", "```math\nx^", "```math\nx^2\n```", ".katex-display"],
  ])("holds back a %s formula cut mid-stream and renders it once complete", (_name, cut, complete, selector) => {
    const view = render(<MarkdownContent text={cut} streaming />);
    expect(view.container.querySelector(".katex, .katex-error, pre")).toBeNull();
    expect(view.container.textContent).not.toContain("\\");
    view.rerender(<MarkdownContent text={complete} streaming />);
    expect(view.container.querySelector(selector)).not.toBeNull();
  });

  it("shows a finished reply with an unclosed formula as written", () => {
    expect(show("价格 $5").textContent).toBe("价格 $5");
  });
});

describe("unfinishedFormulaStart", () => {
  it.each([
    ["closed inline math", "设 $x$ 与 $y$", -1],
    ["open inline math", "设 $x$ 与 $y", 8],
    ["a dollar in a code span", "用 `$` 表示", -1],
    ["an escaped dollar", "价格 \\$5", -1],
    ["open display math", "a\n$$\nx", 2],
    ["closed display math", "$$\nx\n$$", -1],
    ["open code fence with dollars", "```\n$x", -1],
    ["inline math on an earlier line is left alone", "$x\n后文", -1],
  ])("%s", (_name, block, at) => {
    expect(unfinishedFormulaStart(block)).toBe(at);
  });
});

describe("splitMarkdownBlocks", () => {
  it.each([
    ["paragraphs", "a\n\nb\n", ["a\n", "b\n"]],
    ["a blank line inside fenced code", "```\nx\n\ny\n```\n\nz", ["```\nx\n\ny\n```\n", "z"]],
    ["a blank line inside display math", "$$\na\n\nb\n$$\nafter", ["$$\na\n\nb\n$$\nafter"]],
    ["a list item continued after a blank line", "2. second\n\n    - nested\n\nafter", ["2. second\n\n    - nested\n", "after"]],
    ["a list marker not yet followed by its space", "a\n\n1", ["a\n\n1"]],
    ["one-line display math", "$$x$$\n\ny", ["$$x$$\n", "y"]],
    ["an unclosed fence keeps the rest", "```\na\n\nb", ["```\na\n\nb"]],
    ["only blank lines", "\n\n", []],
  ])("%s", (_name, text, blocks) => {
    expect(splitMarkdownBlocks(text)).toEqual(blocks);
  });
});

// The first reply of a page would pay, within its first updates, for the
// Markdown and KaTeX code running for the first time and for KaTeX's fonts
// being loaded and laid out: one task of a hundred milliseconds and more. A
// short sample with the usual kinds of block is rendered once, unseen, when
// the chat opens, and taken away once the fonts it asked for have loaded.
import { useEffect, useState } from "react";
import ReactMarkdown from "react-markdown";
import { MARKDOWN_PIPELINE } from "./MarkdownContent";

const SAMPLE = [
  "## 示例",
  "设 $f(x) = x^2 + 1$，则 $f'(x) = 2x$，当 $x > 0$ 时 $\\sqrt{x} \\geq 0$。",
  "$$\n\\int_0^{1} f(x)\\,dx = \\left[\\frac{x^3}{3} + x\\right]_0^{1} = \\sum_{k=1}^{n} \\alpha_k\n$$",
  "| 区间 | $f'(x)$ | 单调性 |\n| --- | --- | --- |\n| $x < 0$ | 负 | 递减 |",
  "- [x] **求导**\n- [ ] `讨论`",
].join("\n\n");

// Out of sight and out of the way, but laid out, so that its fonts are used.
const HIDDEN = { position: "fixed", top: 0, left: -10000, width: 600, visibility: "hidden", pointerEvents: "none" } as const;

let warmedUp = false;

type Phase = "waiting" | "shown" | "done";

export function MarkdownWarmUp() {
  // Without a layout engine (the unit tests' DOM) there is nothing to warm.
  const [phase, setPhase] = useState<Phase>(warmedUp || !document.fonts ? "done" : "waiting");
  useEffect(() => {
    if (phase === "done") return;
    // The chat's own first frame comes first.
    if (phase === "waiting") {
      const timer = setTimeout(() => setPhase("shown"), 0);
      return () => clearTimeout(timer);
    }
    warmedUp = true;
    let left = false;
    const frame = requestAnimationFrame(() => {
      void document.fonts.ready.then(() => {
        if (!left) setPhase("done");
      });
    });
    return () => {
      left = true;
      cancelAnimationFrame(frame);
    };
  }, [phase]);
  if (phase !== "shown") return null;
  return (
    <div aria-hidden="true" className="markdown-content" style={HIDDEN}>
      <ReactMarkdown {...MARKDOWN_PIPELINE}>{SAMPLE}</ReactMarkdown>
    </div>
  );
}

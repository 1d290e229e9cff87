// Formatted AI replies: GitHub-flavoured Markdown with TeX formulas. Nothing in
// a reply may act on the page: HTML shows as text, link addresses keep only
// safe schemes, links open outside the window through the shell, remote
// images are offered as links instead of being fetched, and KaTeX runs with
// `trust` off.
import "katex/dist/katex.min.css";
import "./markdown.css";
import { ImageIcon } from "lucide-react";
import { Component, memo, useEffect, useMemo, useRef, useState, type ComponentProps, type MouseEvent, type ReactNode } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import remarkGfm from "remark-gfm";
import remarkMath from "remark-math";
import type { KatexOptions } from "katex";
import { isOpenableLink, openPath } from "../bridge/shell";
import { FORMULA_HTML, rehypeFormulas } from "./formulaCache";
import { canDefer, keepNear, revealSoon, revealWhenNear, type BlockSize } from "./blockReveal";
import { blockTexts, splitBlocks, unfinishedFormulaStart, type BlockSplit } from "./markdownBlocks";

// Strict first: a formula rejected so is typeset again leniently (formulaCache).
const KATEX_OPTIONS: KatexOptions = { trust: false, strict: "error", errorColor: "#cc0000" };

const REMARK_PLUGINS = [remarkGfm, remarkMath];
const REHYPE_PLUGINS: ComponentProps<typeof ReactMarkdown>["rehypePlugins"] = [[rehypeFormulas, KATEX_OPTIONS]];

function openOutside(event: MouseEvent<HTMLAnchorElement>, href: string | undefined): void {
  event.preventDefault();
  if (!href) return;
  if (href.startsWith("#")) {
    document.getElementById(decodeURIComponent(href.slice(1)))?.scrollIntoView({ behavior: "smooth" });
    return;
  }
  if (!isOpenableLink(href)) return;
  openPath(href).catch((error: unknown) => console.warn("[MarkdownContent] Open link failed:", error));
}

const COMPONENTS: Components = {
  // A typeset formula arrives as its root element with KaTeX's HTML for the inside.
  span: ({ node: _node, ...props }) => {
    const { [FORMULA_HTML]: html, ...rest } = props as typeof props & { [FORMULA_HTML]?: string };
    return html === undefined ? <span {...rest} /> : <span {...rest} dangerouslySetInnerHTML={{ __html: html }} />;
  },
  a: ({ node: _node, href, children, ...rest }) => (
    <a {...rest} href={href} target="_blank" rel="noopener noreferrer" onClick={(event) => openOutside(event, href)}>
      {children}
    </a>
  ),
  img: ({ src, alt }) => {
    const address = typeof src === "string" ? src : "";
    const label = alt || address;
    if (!address) return <span>{label}</span>;
    return (
      <a
        href={address}
        className="markdown-image-link"
        target="_blank"
        rel="noopener noreferrer"
        onClick={(event) => openOutside(event, address)}
      >
        <ImageIcon className="inline size-[1em] align-[-0.125em]" aria-hidden="true" /> {label}
      </a>
    );
  },
};

/** How every block is parsed and rendered. */
export const MARKDOWN_PIPELINE = { remarkPlugins: REMARK_PLUGINS, rehypePlugins: REHYPE_PLUGINS, components: COMPONENTS };

function Plain({ text }: { text: string }) {
  return <p className="whitespace-pre-wrap">{text}</p>;
}

// Rendering a reply must never take the screen down: when it fails, the text
// is shown as it is. A class component, because only those catch render errors.
class Fallback extends Component<{ text: string; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown) {
    console.warn("[MarkdownContent] Render failed, showing plain text:", error);
  }

  componentDidUpdate(previous: { text: string }) {
    if (this.state.failed && previous.text !== this.props.text) this.setState({ failed: false });
  }

  render() {
    return this.state.failed ? <Plain text={this.props.text} /> : this.props.children;
  }
}

// A placeholder keeps roughly the room its block will take, so that the
// scroll bar stays truthful while blocks wait to be rendered.
function placeholderHeight(text: string): string {
  let lines = 1;
  for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) lines++;
  return `${(lines + Math.floor(text.length / 60)) * 1.65}em`;
}

/** When a block is rendered: now, in one of the next tasks, or once it comes near the view. */
type Timing = "now" | "soon" | "near";

// The room a block far from the view keeps while its elements have no boxes.
function farStyle({ width, height }: BlockSize) {
  return { contain: "size", containIntrinsicSize: `${width}px ${height}px` };
}

// When a block is rendered is decided as it appears: a later change of its
// timing alone does not render it again.
const MarkdownBlock = memo(function MarkdownBlock({ text, timing }: { text: string; timing: Timing }) {
  const [shown, setShown] = useState(timing === "now");
  const [far, setFar] = useState<BlockSize>();
  const element = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (shown || !element.current) return;
    const reveal = () => setShown(true);
    return timing === "near" ? revealWhenNear(element.current, reveal) : revealSoon(element.current, reveal);
  }, [shown, timing]);
  useEffect(() => {
    if (!shown || !element.current || !canDefer()) return;
    return keepNear(element.current, setFar);
  }, [shown]);
  // Going far and coming back does not parse the block again.
  const content = useMemo(
    () => (
      <Fallback text={text}>
        <ReactMarkdown {...MARKDOWN_PIPELINE}>{text}</ReactMarkdown>
      </Fallback>
    ),
    [text],
  );
  if (!shown) return <div ref={element} className="markdown-block" data-pending="" style={{ height: placeholderHeight(text) }} />;
  return (
    <div ref={element} className="markdown-block" data-far={far ? "" : undefined} style={far ? farStyle(far) : undefined}>
      {content}
    </div>
  );
}, (before, after) => before.text === after.text);

// Footnotes and reference links are defined apart from where they are used;
// a text that has such definitions is parsed as a whole.
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;

export interface MarkdownContentProps {
  text: string;
  className?: string;
  /** The text is still growing: a formula not yet complete at its end is held back. */
  streaming?: boolean;
}

// The split of the text last shown; a longer text that continues it is split
// again only from its last block on.
function useBlocks(text: string): string[] {
  const split = useRef<BlockSplit | undefined>(undefined);
  if (DEFINITION.test(text)) return [text];
  /* eslint-disable react-hooks/refs -- the ref only caches the split, which is a function of the text alone, so a render that React drops leaves it right */
  if (split.current?.text !== text) split.current = splitBlocks(text, split.current);
  return blockTexts(split.current);
  /* eslint-enable react-hooks/refs */
}

function withoutUnfinishedFormula(block: string): string {
  const cut = unfinishedFormulaStart(block);
  return cut === -1 ? block : block.slice(0, cut);
}

// A reply is parsed block by block and each block is kept until its text
// changes: while a reply streams only its last block is parsed again. A
// finished reply shown anew renders the blocks near the view first and the
// others as they come near.
export const MarkdownContent = memo(function MarkdownContent({ text, className, streaming = false }: MarkdownContentProps) {
  const blocks = useBlocks(text);
  // The blocks of a finished reply, as it first appears, wait until they come
  // near the view. While a reply streams, its growing last block is rendered
  // within the update and the blocks completed since the last update take
  // their turn in the next tasks, so that no update grows long.
  const [firstCount] = useState(() => (streaming ? 0 : blocks.length));
  if (text === "") return null;
  const timing = (index: number): Timing => {
    if (!canDefer() || (streaming && index === blocks.length - 1)) return "now";
    return index < firstCount ? "near" : "soon";
  };
  return (
    <div className={className ? `markdown-content ${className}` : "markdown-content"}>
      {blocks.map((block, index) => (
        <MarkdownBlock
          key={index}
          text={streaming && index === blocks.length - 1 ? withoutUnfinishedFormula(block) : block}
          timing={timing(index)}
        />
      ))}
    </div>
  );
});

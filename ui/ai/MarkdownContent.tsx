// Formatted AI replies: GitHub-flavoured Markdown with TeX formulas. Nothing in
// a reply may act on the page: HTML shows as text, link addresses keep only
// safe schemes, links open outside the window through the shell, remote
// images are offered as links instead of being fetched, and KaTeX runs with
// `trust` off.
import "katex/dist/katex.min.css";
import "./markdown.css";
import { ImageIcon } from "lucide-react";
import { Component, memo, type ComponentProps, type MouseEvent, type ReactNode } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import rehypeKatex, { type Options as KatexOptions } from "rehype-katex";
import remarkGfm from "remark-gfm";
import remarkMath from "remark-math";
import { openPath } from "../bridge/shell";
import { rehypeKeepFormulas, rehypeReuseFormulas } from "./formulaCache";
import { splitMarkdownBlocks } from "./markdownBlocks";

// A formula KaTeX rejects is typeset again with strict checks off and without
// raising; what still fails shows its source in the error colour, with the
// error message as its tooltip.
const KATEX_OPTIONS: KatexOptions = { trust: false, strict: "error", errorColor: "#cc0000" };

const REMARK_PLUGINS = [remarkGfm, remarkMath];
const REHYPE_PLUGINS: ComponentProps<typeof ReactMarkdown>["rehypePlugins"] = [
  rehypeReuseFormulas,
  [rehypeKatex, KATEX_OPTIONS],
  rehypeKeepFormulas,
];

const OPENABLE = /^(https?:|mailto:|tel:)/i;

function openOutside(event: MouseEvent<HTMLAnchorElement>, href: string | undefined): void {
  event.preventDefault();
  if (!href) return;
  if (href.startsWith("#")) {
    document.getElementById(decodeURIComponent(href.slice(1)))?.scrollIntoView({ behavior: "smooth" });
    return;
  }
  if (!OPENABLE.test(href)) return;
  openPath(href).catch((error: unknown) => console.warn("[MarkdownContent] Open link failed:", error));
}

const COMPONENTS: Components = {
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

const MarkdownBlock = memo(function MarkdownBlock({ text }: { text: string }) {
  return (
    <div className="markdown-block">
      <Fallback text={text}>
        <ReactMarkdown remarkPlugins={REMARK_PLUGINS} rehypePlugins={REHYPE_PLUGINS} components={COMPONENTS}>
          {text}
        </ReactMarkdown>
      </Fallback>
    </div>
  );
});

// Footnotes and reference links are defined apart from where they are used;
// a text that has such definitions is parsed as a whole.
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;

export interface MarkdownContentProps {
  text: string;
  className?: string;
}

// A reply is parsed block by block and each block is kept until its text
// changes: while a reply streams only its last block is parsed again, and a
// long reply renders in pieces the page can interleave with other work.
export const MarkdownContent = memo(function MarkdownContent({ text, className }: MarkdownContentProps) {
  if (text === "") return null;
  const blocks = DEFINITION.test(text) ? [text] : splitMarkdownBlocks(text);
  return (
    <div className={className ? `markdown-content ${className}` : "markdown-content"}>
      {blocks.map((block, index) => (
        <MarkdownBlock key={index} text={block} />
      ))}
    </div>
  );
});

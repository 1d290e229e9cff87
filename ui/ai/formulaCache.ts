// Typesetting a formula is the costly part of rendering a reply, and a
// streaming reply renders its last block again with every piece. This rehype
// step typesets each formula once and keeps KaTeX's HTML for it. A block shows
// a formula as KaTeX's root element holding that HTML as its content: neither
// the tree conversion nor React go through KaTeX's many spans again, and the
// engine builds them from the HTML in one go. What is inserted is KaTeX's own
// output, typeset with `trust` off, never text of the reply.
import type { Element, Nodes, Parents, Root } from "hast";
import katex, { type KatexOptions } from "katex";

const CACHE_LIMIT = 1000;

/** The property that carries a formula's HTML to the `span` component. */
export const FORMULA_HTML = "data-formula-html";
const FORMULA_PROPERTY = "dataFormulaHtml";

/** A typeset formula: its root element and, unless it failed, the HTML inside. */
interface Typeset {
  root: Element;
  html?: string;
}

const cache = new Map<string, Typeset>();

function classesOf(element: Element): readonly unknown[] {
  const value = element.properties.className;
  return Array.isArray(value) ? value : [];
}

function textOf(node: Nodes): string {
  if (node.type === "text") return node.value;
  return "children" in node ? node.children.map(textOf).join("") : "";
}

// The node a formula replaces, its TeX and its mode: inline and display math
// from remark-math, and fenced blocks marked as math (the whole `pre`).
function formulaAt(element: Element, parent: Parents): { scope: Element; tex: string; display: boolean } | undefined {
  const classes = classesOf(element);
  const fenced = classes.includes("language-math");
  if (!fenced && !classes.includes("math-display") && !classes.includes("math-inline")) return undefined;
  if (element.tagName === "code" && fenced && parent.type === "element" && parent.tagName === "pre") {
    return { scope: parent, tex: textOf(parent), display: true };
  }
  return { scope: element, tex: textOf(element), display: classes.includes("math-display") };
}

function span(properties: Element["properties"], children: Element["children"] = []): Element {
  return { type: "element", tagName: "span", properties, children };
}

// KaTeX puts every formula in one root span: `katex`, or `katex-display`
// around it in display mode.
function fromKatex(html: string, display: boolean): Typeset {
  const root = display ? "katex-display" : "katex";
  const open = `<span class="${root}">`;
  return { root: span({ className: [root] }), html: html.slice(open.length, -"</span>".length) };
}

// A formula KaTeX rejects is typeset again with strict checks off; what still
// fails shows its source in the error colour, with the error as its tooltip,
// as KaTeX shows errors itself.
function typeset(tex: string, display: boolean, options: KatexOptions): Typeset {
  try {
    return fromKatex(katex.renderToString(tex, { ...options, displayMode: display, throwOnError: true }), display);
  } catch {
    try {
      return fromKatex(katex.renderToString(tex, { ...options, displayMode: display, strict: "ignore", throwOnError: true }), display);
    } catch (error) {
      const style = `color:${options.errorColor ?? "#cc0000"}`;
      return { root: span({ className: ["katex-error"], title: String(error), style }, [{ type: "text", value: tex }]) };
    }
  }
}

function typesetOnce(tex: string, display: boolean, options: KatexOptions): Typeset {
  const key = `${display ? "D" : "I"}${tex}`;
  let known = cache.get(key);
  if (!known) {
    known = typeset(tex, display, options);
    if (cache.size >= CACHE_LIMIT) cache.delete(cache.keys().next().value as string);
    cache.set(key, known);
  }
  return known;
}

// A fresh element each time, so that what later steps do to a reply's tree
// never reaches the kept form.
function elementOf({ root, html }: Typeset): Element {
  const properties: Element["properties"] = { ...root.properties };
  if (html !== undefined) properties[FORMULA_PROPERTY] = html;
  return { ...root, properties, children: root.children.map((child) => ({ ...child })) };
}

function replaceFormulas(parent: Parents, options: KatexOptions): void {
  for (let index = 0; index < parent.children.length; index++) {
    const child = parent.children[index];
    if (child.type !== "element") continue;
    // A fenced math block is found through its code element, one level down.
    const inner = child.tagName === "pre" ? child.children.find((c): c is Element => c.type === "element") : undefined;
    const found = (inner && formulaAt(inner, child)) || formulaAt(child, parent);
    if (found && found.scope === child) parent.children[index] = elementOf(typesetOnce(found.tex, found.display, options));
    else replaceFormulas(child, options);
  }
}

/** Typesets the formulas of a tree with KaTeX, each formula once. */
export function rehypeFormulas(options: KatexOptions) {
  return (tree: Root) => replaceFormulas(tree, options);
}

// Typesetting a formula is the costly part of rendering a reply, and a
// streaming reply renders its last block again with every piece. These two
// rehype steps, placed around rehype-katex, keep the typeset form of each
// formula: the first puts a known formula's typeset form in place, so that
// KaTeX skips it, and marks the others; the second stores what KaTeX made of
// the marked ones.
import type { Element, ElementContent, Nodes, Parents, Root } from "hast";

const CACHE_LIMIT = 1000;
const cache = new Map<string, ElementContent[]>();
const MARK = "dataFormulaKey";

function classesOf(element: Element): readonly unknown[] {
  const value = element.properties.className;
  return Array.isArray(value) ? value : [];
}

function textOf(node: Nodes): string {
  if (node.type === "text") return node.value;
  return "children" in node ? node.children.map(textOf).join("") : "";
}

// The node KaTeX replaces and its mode, as rehype-katex finds them: inline and
// display math from remark-math, and fenced blocks marked as math.
function formulaAt(element: Element, parent: Parents): { scope: Element; key: string } | undefined {
  const classes = classesOf(element);
  const fenced = classes.includes("language-math");
  if (!fenced && !classes.includes("math-display") && !classes.includes("math-inline")) return undefined;
  if (element.tagName === "code" && fenced && parent.type === "element" && parent.tagName === "pre") {
    return { scope: parent, key: `D${textOf(parent)}` };
  }
  return { scope: element, key: `${classes.includes("math-display") ? "D" : "I"}${textOf(element)}` };
}

// A copy of a typeset formula, so that what later steps do to a reply's tree
// never reaches the kept form. Made by hand: the engine's structuredClone
// takes ten times as long on these trees, and a streaming reply copies every
// formula of its last block again with each update.
function copyOf(node: ElementContent): ElementContent {
  if (node.type !== "element") return { ...node };
  const properties: Element["properties"] = {};
  for (const [name, value] of Object.entries(node.properties)) properties[name] = Array.isArray(value) ? [...value] : value;
  return { ...node, properties, children: node.children.map(copyOf) };
}

function remember(key: string, content: ElementContent[]): void {
  if (cache.size >= CACHE_LIMIT) cache.delete(cache.keys().next().value as string);
  cache.set(key, content.map(copyOf));
}

function reuse(parent: Parents): void {
  for (let index = 0; index < parent.children.length; index++) {
    const child = parent.children[index];
    if (child.type !== "element") continue;
    // A fenced math block is found through its code element, one level down.
    const inner = child.tagName === "pre" ? child.children.find((c): c is Element => c.type === "element") : undefined;
    const found = (inner && formulaAt(inner, child)) || formulaAt(child, parent);
    if (found && found.scope === child) {
      const known = cache.get(found.key);
      if (known) {
        const copy = known.map(copyOf);
        parent.children.splice(index, 1, ...copy);
        index += copy.length - 1;
      } else {
        parent.children[index] = { type: "element", tagName: "span", properties: { [MARK]: found.key }, children: [child] };
      }
      continue;
    }
    reuse(child);
  }
}

function keep(parent: Parents): void {
  for (let index = 0; index < parent.children.length; index++) {
    const child = parent.children[index];
    if (child.type !== "element") continue;
    const key = child.properties[MARK];
    if (typeof key === "string") {
      remember(key, child.children);
      parent.children.splice(index, 1, ...child.children);
      index += child.children.length - 1;
      continue;
    }
    keep(child);
  }
}

/** Before rehype-katex: known formulas get their typeset form, new ones a mark. */
export function rehypeReuseFormulas() {
  return (tree: Root) => reuse(tree);
}

/** After rehype-katex: the typeset form of each marked formula is kept. */
export function rehypeKeepFormulas() {
  return (tree: Root) => keep(tree);
}

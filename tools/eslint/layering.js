// The dependency rules between the page's folders:
// - `kit` and the drawing engine (`draw/engine` with the kinds of
//   `draw/physics` and `draw/chem-bio`, which the engine registers) import
//   nothing of the application but themselves;
// - `data` and `bridge` import only each other;
// - `ai` imports only the shared layers (kit, data, bridge, draw/engine);
// - a feature (and the shell) imports the shared layers freely, its own
//   folder freely, and another feature only through that feature's public
//   `index`; tests and test helpers may also use another feature's
//   `testing/` helpers;
// - the shell loads screens lazily: its dynamic import() may name a
//   feature's screen file, so that the screen stays out of the first bundle.
// Imports of packages and of files outside ui/ are not this rule's business.
import path from "node:path";

const UI_ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../../ui");
const ENGINE_FOLDERS = new Set(["engine", "physics", "chem-bio"]);
const SHARED = new Set(["kit", "data", "bridge", "ai", "draw/engine"]);
const ALLOWED = new Map([
  ["kit", new Set(["kit"])],
  ["draw/engine", new Set(["draw/engine"])],
  ["data", new Set(["data", "bridge"])],
  ["bridge", new Set(["bridge", "data"])],
  ["ai", new Set(["ai", "kit", "data", "bridge", "draw/engine"])],
]);

// The folder a file (or an imported folder) belongs to: "kit", "draw/engine",
// "chat" ...; null for a file directly in ui/ (the entry point, the style
// sheet) or outside ui/.
function areaOf(file) {
  const relative = path.relative(UI_ROOT, file);
  if (relative === "" || relative.startsWith("..") || path.isAbsolute(relative)) return null;
  const parts = relative.split(path.sep);
  if (parts.length === 1) return /\.[a-z]+$/.test(parts[0]) ? null : parts[0];
  if (parts[0] === "draw" && ENGINE_FOLDERS.has(parts[1]) && parts.length > 2) return "draw/engine";
  return parts[0];
}

function isPublicIndex(target, area) {
  const relative = path.relative(UI_ROOT, target).split(path.sep).join("/");
  const bare = relative.replace(/\.(tsx?|jsx?|mjs)$/, "");
  return bare === area || bare === `${area}/index`;
}

function isTestFile(file) {
  return /\.test\.[jt]sx?$/.test(file) || file.split(path.sep).includes("testing");
}

function isTestingHelper(target) {
  return path.relative(UI_ROOT, target).split(path.sep).includes("testing");
}

function problem(file, specifier, lazy) {
  if (!specifier.startsWith(".")) return null;
  const from = areaOf(file);
  const target = path.resolve(path.dirname(file), specifier);
  const to = areaOf(target);
  if (from === null || to === null || from === to) return null;
  const allowed = ALLOWED.get(from);
  if (allowed) return allowed.has(to) ? null : `${from} may not import ${to} ("${specifier}")`;
  if (SHARED.has(to) || isPublicIndex(target, to)) return null;
  if (from === "shell" && lazy) return null;
  if (isTestFile(file) && isTestingHelper(target)) return null;
  return `${from} may reach ${to} only through its public index ("${specifier}")`;
}

const rule = {
  meta: {
    type: "problem",
    docs: { description: "keeps the page's folders in their dependency order" },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    const check = (node, lazy = false) => {
      if (!node.source || typeof node.source.value !== "string") return;
      const message = problem(file, node.source.value, lazy);
      if (message) context.report({ node: node.source, message });
    };
    return {
      ImportDeclaration: (node) => check(node),
      ExportNamedDeclaration: (node) => check(node),
      ExportAllDeclaration: (node) => check(node),
      ImportExpression: (node) => check(node, true),
    };
  },
};

export default { rules: { layering: rule } };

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
//   feature's screen file, so that the screen stays out of the first bundle;
// - a folder's entry is named by the folder ("../chat"), never by its index
//   file, so that each entry has one spelling;
// - no import closes a cycle between folders, counting the imports of every
//   file under the root that is not a test or a test helper (nothing imports
//   those, so they cannot be part of a cycle).
// Imports of packages and of files outside the root are not this rule's
// business. The root is ui/ unless the rule's option names another one.
import fs from "node:fs";
import path from "node:path";
import ts from "typescript";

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
const SOURCE = /\.(tsx?|jsx?|mjs)$/;

// The folder a file (or an imported folder) belongs to: "kit", "draw/engine",
// "chat" ...; null for a file directly in the root (the entry point, the
// style sheet) or outside the root.
function areaOf(root, file) {
  const relative = path.relative(root, file);
  if (relative === "" || relative.startsWith("..") || path.isAbsolute(relative)) return null;
  const parts = relative.split(path.sep);
  if (parts.length === 1) return /\.[a-z]+$/.test(parts[0]) ? null : parts[0];
  if (parts[0] === "draw" && ENGINE_FOLDERS.has(parts[1])) return "draw/engine";
  return parts[0];
}

function isPublicIndex(root, target, area) {
  const relative = path.relative(root, target).split(path.sep).join("/");
  return relative.replace(SOURCE, "") === area;
}

function isTestFile(file) {
  return /\.test\.[jt]sx?$/.test(file) || file.split(path.sep).includes("testing");
}

function isTestingHelper(root, target) {
  return path.relative(root, target).split(path.sep).includes("testing");
}

function namesIndexFile(specifier) {
  return /\/index(\.(tsx?|jsx?|mjs))?$/.test(specifier);
}

// The folders a file's relative imports reach, other than its own; files
// are read again only when they changed, so that an editor that keeps the
// rule loaded sees the tree as it is saved.
const scanned = new Map();

function importedAreas(root, file) {
  const { mtimeMs } = fs.statSync(file);
  const known = scanned.get(file);
  if (known && known.mtimeMs === mtimeMs) return known.areas;
  const from = areaOf(root, file);
  const areas = new Set();
  for (const { fileName } of ts.preProcessFile(fs.readFileSync(file, "utf8"), true, true).importedFiles) {
    const to = fileName.startsWith(".") ? areaOf(root, path.resolve(path.dirname(file), fileName)) : null;
    if (to !== null && to !== from) areas.add(to);
  }
  scanned.set(file, { mtimeMs, areas });
  return areas;
}

function* sourceFiles(folder) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) yield* sourceFiles(file);
    else if (SOURCE.test(entry.name) && !isTestFile(file)) yield file;
  }
}

// Folder -> the folders it imports, over the files of the tree as saved.
function folderGraph(root) {
  const graph = new Map();
  for (const file of sourceFiles(root)) {
    const from = areaOf(root, file);
    if (from === null) continue;
    if (!graph.has(from)) graph.set(from, new Set());
    for (const to of importedAreas(root, file)) graph.get(from).add(to);
  }
  return graph;
}

// The folders from `start` back to `goal` along the graph's edges, or null.
function pathBetween(graph, start, goal) {
  const cameFrom = new Map([[start, null]]);
  const queue = [start];
  while (queue.length > 0) {
    const area = queue.shift();
    if (area === goal) {
      const steps = [];
      for (let step = area; step !== null; step = cameFrom.get(step)) steps.unshift(step);
      return steps;
    }
    for (const next of graph.get(area) ?? []) {
      if (!cameFrom.has(next)) {
        cameFrom.set(next, area);
        queue.push(next);
      }
    }
  }
  return null;
}

// A relative import between two folders of the root, or null for one that
// stays in its folder or leaves the root.
function crossingOf(root, file, specifier) {
  const target = path.resolve(path.dirname(file), specifier);
  const from = areaOf(root, file);
  const to = areaOf(root, target);
  return from === null || to === null || from === to ? null : { specifier, target, from, to };
}

function layerProblem(root, file, { specifier, target, from, to }, lazy) {
  if (namesIndexFile(specifier)) return `name ${to}'s entry by its folder, not its index file ("${specifier}")`;
  const allowed = ALLOWED.get(from);
  if (allowed) return allowed.has(to) ? null : `${from} may not import ${to} ("${specifier}")`;
  if (SHARED.has(to) || isPublicIndex(root, target, to)) return null;
  if (from === "shell" && lazy) return null;
  if (isTestFile(file) && isTestingHelper(root, target)) return null;
  return `${from} may reach ${to} only through its public index ("${specifier}")`;
}

function cycleProblem({ specifier, from, to }, graph) {
  const back = pathBetween(graph, to, from);
  return back && `${from} -> ${to} closes a cycle between folders (${back.join(" -> ")}) ("${specifier}")`;
}

const rule = {
  meta: {
    type: "problem",
    docs: { description: "keeps the page's folders in their dependency order" },
    schema: [
      {
        type: "object",
        properties: { root: { type: "string" } },
        additionalProperties: false,
      },
    ],
  },
  create(context) {
    const file = context.filename;
    const root = path.resolve(context.options[0]?.root ?? UI_ROOT);
    let graph = null;
    const savedGraph = () => (graph ??= folderGraph(root));
    const check = (node, lazy = false) => {
      if (!node.source || typeof node.source.value !== "string") return;
      const specifier = node.source.value;
      const crossing = specifier.startsWith(".") ? crossingOf(root, file, specifier) : null;
      if (crossing === null) return;
      const message =
        layerProblem(root, file, crossing, lazy) ?? (isTestFile(file) ? null : cycleProblem(crossing, savedGraph()));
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

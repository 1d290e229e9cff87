// Lint for the page: the dependency rules between its folders (see
// tools/eslint/layering.js), the recommended TypeScript and React hooks
// rules, and renderers kept free of React. Style is left to the reviewers.
import tsParser from "@typescript-eslint/parser";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";
import layering from "./tools/eslint/layering.js";

const PAGE = ["ui/**/*.{ts,tsx,js,jsx,mjs}"];

// The diagram engine and its kinds draw on a canvas without React; React
// reaches them through the one canvas component, which its test and the
// engine's test page mount.
const RENDERERS = ["ui/draw/engine/**", "ui/draw/physics/**", "ui/draw/chem-bio/**"];
const REACT_CANVAS = [
  "ui/draw/engine/OmniDrawCanvas.tsx",
  "ui/draw/engine/OmniDrawCanvas.test.tsx",
  "ui/draw/engine/testing/canvasPage.tsx",
];
const PURE = "The renderers stay free of React; only the canvas component OmniDrawCanvas.tsx uses it.";

export default [
  { ignores: ["dist/**", "dist-testing/**", "build/**", "node_modules/**"] },
  ...tseslint.configs.recommended.map((config) => ({ ...config, files: PAGE })),
  { ...reactHooks.configs.flat.recommended, files: PAGE },
  {
    files: PAGE,
    languageOptions: {
      parser: tsParser,
      parserOptions: { ecmaFeatures: { jsx: true } },
      sourceType: "module",
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    plugins: { quenlow: layering },
    rules: {
      "quenlow/layering": "error",
      // As for the compiler's unused checks, a leading "_" marks a parameter
      // a signature needs but the body does not use; a property taken out of
      // a rest spread is there to be left out.
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", ignoreRestSiblings: true }],
    },
  },
  {
    files: RENDERERS,
    ignores: REACT_CANVAS,
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: ["react", "react-dom", "@testing-library/react"].map((name) => ({ name, message: PURE })),
          patterns: [{ regex: "^(react|react-dom)/|(^|/)OmniDrawCanvas(\\.tsx)?$|\\.tsx$", message: PURE }],
        },
      ],
      "no-restricted-syntax": ["error", { selector: "JSXElement, JSXFragment", message: PURE }],
    },
  },
];

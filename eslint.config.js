// Lint for the page: the dependency rules between its folders (see
// tools/eslint/layering.js). Style is left to the reviewers.
import tsParser from "@typescript-eslint/parser";
import layering from "./tools/eslint/layering.js";

export default [
  { ignores: ["dist/**", "dist-testing/**", "build/**", "node_modules/**"] },
  {
    files: ["ui/**/*.{ts,tsx,js,jsx,mjs}"],
    languageOptions: {
      parser: tsParser,
      parserOptions: { ecmaFeatures: { jsx: true } },
      sourceType: "module",
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    plugins: { quenlow: layering },
    rules: { "quenlow/layering": "error" },
  },
];

import path from "node:path";
import { ESLint } from "eslint";
import { describe, expect, it } from "vitest";

const repository = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const eslint = new ESLint({ cwd: repository });

// The rules that refused the code at `file`, as the project's lint config has them.
async function refusals(file, code) {
  const [result] = await eslint.lintText(code, { filePath: path.join(repository, "ui", file) });
  return result.messages.map((message) => message.ruleId);
}

describe("the renderers stay free of React", () => {
  it.each([
    ["draw/physics/force.ts", 'export { useState } from "react";'],
    ["draw/chem-bio/cell.ts", 'export { createRoot } from "react-dom/client";'],
    ["draw/engine/core.ts", 'export { OmniDrawCanvas } from "./OmniDrawCanvas";'],
    ["draw/engine/testing/renderRecorded.ts", 'export { Panel } from "./Panel.tsx";'],
  ])("refuses %s importing React or a component: %s", async (file, code) => {
    expect(await refusals(file, code)).toEqual(["no-restricted-imports"]);
  });

  it("refuses a component written in a renderer's folder", async () => {
    expect(await refusals("draw/chem-bio/Cell.tsx", "export const Cell = () => <div />;")).toEqual(["no-restricted-syntax"]);
  });

  it.each([
    ["draw/engine/OmniDrawCanvas.tsx", 'export { useState } from "react";'],
    ["draw/engine/testing/canvasPage.tsx", 'export { createRoot } from "react-dom/client";'],
    ["draw/DrawCard.tsx", 'export { OmniDrawCanvas } from "./engine/OmniDrawCanvas";'],
  ])("leaves %s alone: %s", async (file, code) => {
    expect(await refusals(file, code)).toEqual([]);
  });
});

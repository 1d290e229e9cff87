import path from "node:path";
import tsParser from "@typescript-eslint/parser";
import { ESLint, RuleTester } from "eslint";
import { describe, expect, it } from "vitest";
import layering from "./layering.js";

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const here = path.dirname(new URL(import.meta.url).pathname);
const repository = path.resolve(here, "../..");

// The layer cases lint files of a small tree of their own, so that the
// cycle check reads that tree and not the page's.
const layers = path.join(here, "fixtures/layers");
const at = (file, code) => ({ filename: path.join(layers, file), code, options: [{ root: layers }] });
const refused = (file, code) => ({ ...at(file, code), errors: 1 });

// A tree of three folders on disk: alpha and beta import each other, gamma
// imports beta, and a test in beta imports gamma.
const fixture = path.join(here, "fixtures/cycle");
const inFixture = (file, code) => ({ filename: path.join(fixture, file), code, options: [{ root: fixture }] });
const closesCycle = (file, code, message) => ({ ...inFixture(file, code), errors: [{ message }] });

new RuleTester({ languageOptions: { parser: tsParser, sourceType: "module" } }).run("layering", layering.rules.layering, {
  valid: [
    at("kit/Button.tsx", 'import { cx } from "./cx"; import { useState } from "react";'),
    at("chat/sendFlow.ts", 'import { settingsStore } from "../settings";'),
    at("tutor/drawTools.ts", 'import { getRenderer } from "../draw/engine";'),
    at("chat/ChatPage.tsx", 'import { cx } from "../kit/cx"; import { validateBaseUrl } from "../ai/endpoint"; import { getDb } from "../data/getDb";'),
    at("settings/screen/ModelCard.tsx", 'import { probeModel } from "../probe";'),
    at("draw/physics/force.ts", 'import { drawArrow } from "../engine/arrows";'),
    at("draw/engine/index.ts", 'import { registerPhysicsRenderers } from "../physics/physicsKinds";'),
    at("data/getDb.ts", 'import { mkdir } from "../bridge/fs";'),
    at("shell/routes.tsx", 'const page = () => import("../chat/ChatPage");'),
    at("shell/AppLayout.test.tsx", 'import { openTestDatabase } from "../settings/testing/database";'),
    at("main.tsx", 'import { App } from "./shell/App";'),
    at("ai/agentRunner.test.ts", 'import { startAiServer } from "../../tests/fixtures/ai-server/server.mjs";'),
  ],
  invalid: [
    refused("kit/Toast.tsx", 'import { settingsStore } from "../settings";'),
    refused("kit/Toast.tsx", 'import { getDb } from "../data";'),
    refused("draw/engine/core.ts", 'import { DrawCard } from "../DrawCard";'),
    refused("draw/physics/force.ts", 'import { settingsStore } from "../../settings";'),
    refused("data/backup.ts", 'import { chatStore } from "../chat";'),
    refused("bridge/http.ts", 'export { settingsStore } from "../settings/index";'),
    refused("ai/ChatPanel.tsx", 'import { chatStore } from "../chat";'),
    refused("chat/sendFlow.ts", 'import { settingsStore } from "../settings/settingsStore";'),
    refused("chat/sendFlow.ts", 'export * from "../settings/modelConfig";'),
    refused("chat/sendFlow.ts", 'const page = () => import("../settings/screen/SettingsPage");'),
    refused("chat/sendFlow.ts", 'import { openTestDatabase } from "../settings/testing/database";'),
    refused("shell/startupStores.ts", 'import { sessionStore } from "../chat/sessionStore";'),
    refused("chat/sendFlow.ts", 'import { settingsStore } from "../settings/index";'),
    refused("chat/sendFlow.ts", 'import { settingsStore } from "../settings/index.ts";'),
    refused("tutor/drawTools.ts", 'import { getRenderer } from "../draw/engine/index";'),
  ],
});

new RuleTester({ languageOptions: { parser: tsParser, sourceType: "module" } }).run("layering in a tree with a cycle", layering.rules.layering, {
  valid: [
    inFixture("gamma/index.ts", 'import { beta } from "../beta";'),
    inFixture("alpha/alpha.test.ts", 'import { gamma } from "../gamma";'),
    inFixture("gamma/index.ts", 'import { alpha } from "../alpha";'),
  ],
  invalid: [
    closesCycle(
      "alpha/index.ts",
      'export { beta } from "../beta";',
      'alpha -> beta closes a cycle between folders (beta -> alpha) ("../beta")',
    ),
    closesCycle(
      "beta/index.ts",
      'import { alpha } from "../alpha";',
      'beta -> alpha closes a cycle between folders (alpha -> beta) ("../alpha")',
    ),
    closesCycle(
      "alpha/index.ts",
      'const load = () => import("../gamma");',
      'alpha -> gamma closes a cycle between folders (gamma -> beta -> alpha) ("../gamma")',
    ),
  ],
});

// The project's lint config, which `make lint` runs over the whole page,
// applies the rule to the page's files.
describe("the project's lint config", () => {
  const eslint = new ESLint({ cwd: repository });
  const refusals = async (file, code) => {
    const [result] = await eslint.lintText(code, { filePath: path.join(repository, "ui", file) });
    return result.messages.map((message) => `${message.ruleId} ${message.message}`);
  };

  it.each([
    ["kit/Toast.tsx", 'export { settingsStore } from "../settings";', 'quenlow/layering kit may not import settings ("../settings")'],
    ["chat/sendFlow.ts", 'export { settingsStore } from "../settings/settingsStore";', 'quenlow/layering chat may reach settings only through its public index ("../settings/settingsStore")'],
  ])("refuses %s: %s", async (file, code, refusal) => {
    expect(await refusals(file, code)).toEqual([refusal]);
  });
});

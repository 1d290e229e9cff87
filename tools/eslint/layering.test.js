import path from "node:path";
import tsParser from "@typescript-eslint/parser";
import { RuleTester } from "eslint";
import { describe, it } from "vitest";
import layering from "./layering.js";

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const ui = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../../ui");
const at = (file, code) => ({ filename: path.join(ui, file), code });
const refused = (file, code) => ({ ...at(file, code), errors: 1 });

new RuleTester({ languageOptions: { parser: tsParser, sourceType: "module" } }).run("layering", layering.rules.layering, {
  valid: [
    at("kit/Button.tsx", 'import { cx } from "./cx"; import { useState } from "react";'),
    at("chat/sendFlow.ts", 'import { settingsStore } from "../settings";'),
    at("chat/sendFlow.ts", 'import { settingsStore } from "../settings/index";'),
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
  ],
});

import { mkdirSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { BridgeServer } from "../../bridge/testing/bridgeServer";
import type { ModelConfig } from "../../settings";
import { openPageDatabase } from "../../data/testing/databases";
import { emptyExercises } from "../testing/exerciseDatabase";
import { knowledgeStore, SEED_KNOWLEDGE_NODES } from "../../knowledge";
import { weakPointStore } from "../weakPointStore";
import { exerciseToolContext, resolveExerciseWorkspace } from "./exerciseToolContext";

let server: BridgeServer;

beforeAll(async () => {
  const opened = await openPageDatabase();
  server = opened.server;
  await emptyExercises(opened.db, { loaded: true });
});
afterAll(() => server.stop());

const MODEL: ModelConfig = {
  id: "m",
  name: "m",
  modelName: "gpt-4o",
  baseUrl: "https://api.example.com/v1",
  apiKeyEncoded: "qlsec1:secret",
  enabled: true,
  connectionStatus: "connected",
  contextWindow: 0,
  providerKind: "openai",
};

describe("the exercise assistant's tool context", () => {
  it("works inside the app-data sandbox only and carries no key", async () => {
    const workspace = await resolveExerciseWorkspace();
    expect(workspace).toBe(`${server.home}/data/com.quenlow.app`);
    const context = exerciseToolContext(MODEL, workspace);
    expect(context.settings).toEqual({ activeProvider: "openai", activeModel: "gpt-4o", baseUrl: "https://api.example.com/v1" });

    mkdirSync(`${workspace}/exercises`, { recursive: true });
    const note = `${workspace}/exercises/错题.md`;
    await context.fs.writeTextFile(note, "# 定语从句\n");
    expect(await context.fs.readTextFile(note)).toBe("# 定语从句\n");
    for (const path of [`${workspace}/quenlow.db`, `${workspace}/exercises/../quenlow.db`, "/etc/passwd"]) {
      await expect(context.fs.readTextFile(path)).rejects.toThrow(`Path not allowed: ${path}`);
      await expect(context.fs.writeTextFile(path, "x")).rejects.toThrow(`Path not allowed: ${path}`);
    }
  });

  it("refuses every path when the workspace is unknown, and reads the weak points the store holds", async () => {
    const context = exerciseToolContext(undefined, "");
    expect(context.settings).toEqual({ activeProvider: "", activeModel: "", baseUrl: "" });
    await expect(context.fs.readTextFile("/notes/a.md")).rejects.toThrow("Path not allowed: /notes/a.md");
    weakPointStore.getState().recordWrong("定语从句");
    expect(await context.db.getWeakPoints()).toEqual(weakPointStore.getState().weakPoints);
  });

  it("searches the knowledge the store holds", async () => {
    const context = exerciseToolContext(MODEL, "");
    knowledgeStore.setState({ nodes: [...SEED_KNOWLEDGE_NODES] });
    expect(await context.db.searchKnowledge("WHO")).toEqual([SEED_KNOWLEDGE_NODES[1]]);
    expect(await context.db.searchKnowledge("WHO", "数学")).toEqual([]);
    knowledgeStore.setState({ nodes: [] });
  });
});

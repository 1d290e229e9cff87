import { afterEach, describe, expect, it } from "vitest";
import { knowledgeStore, SEED_KNOWLEDGE_NODES } from "../knowledge";
import type { ModelConfig } from "../settings";
import { chatService } from "./chatService";

const MODEL: ModelConfig = {
  id: "m1",
  name: "GPT-4o",
  modelName: "gpt-4o",
  baseUrl: "https://api.openai.com/v1",
  apiKeyEncoded: "",
  enabled: true,
  connectionStatus: "connected",
  contextWindow: 128000,
  providerKind: "openai",
};

afterEach(() => knowledgeStore.setState({ nodes: [] }));

describe("the tools' knowledge lookup", () => {
  it("searches the nodes the knowledge store holds at the time of the call", async () => {
    const { db } = await chatService.buildToolContext(MODEL);
    expect(await db.searchKnowledge("who")).toEqual([]);
    knowledgeStore.setState({ nodes: [...SEED_KNOWLEDGE_NODES] });
    expect(await db.searchKnowledge("WHO")).toEqual([SEED_KNOWLEDGE_NODES[1]]);
    expect(await db.searchKnowledge("WHO", "数学")).toEqual([]);
  });
});

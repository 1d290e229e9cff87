// The assistant offers the tutor's tools except the drawing ones, which this
// screen could not show.
import { describe, expect, it } from "vitest";
import { toolRegistry } from "../../ai";
import { registerTutorTools } from "../../tutor";
import { assistantTools } from "./ExerciseAssistant";

describe("the exercise assistant's tools", () => {
  it("are the registered tools without math_draw and omnidraw_draw", () => {
    registerTutorTools();
    const offered = assistantTools().map((tool) => tool.name);
    expect(offered).toEqual(toolRegistry.listTools().map((tool) => tool.name).filter((name) => !name.endsWith("_draw")));
    expect(offered).toContain("generate_exercise");
    expect(offered).toHaveLength(6);
  });
});

import { describe, expect, it } from "vitest";
import type { KnowledgeNode } from "../types";
import { firstSubject, subjectChoices } from "./subjectView";

const point = (id: string, subject: string): KnowledgeNode => ({ id, label: id, subject, category: "concept", mastery: 50, description: "" });
const points = [point("a", "英语"), point("b", "数学"), point("c", "数学"), point("d", "物理"), point("e", "英语")];

describe("the subjects of a large graph", () => {
  it.each([
    ["no more points than the limit", points, 5, []],
    ["more points than the limit", points, 4, ["数学 2", "英语 2", "物理 1"]],
    ["more points than the limit, all in one subject", points.map((p) => ({ ...p, subject: "数学" })), 4, []],
  ])("offers a choice only for %s, most points first and ties by name", (_, nodes, limit, expected) => {
    expect(subjectChoices(nodes, limit).map(({ subject, count }) => `${subject} ${count}`)).toEqual(expected);
  });

  it.each([
    ["the selected point's subject", "d", "物理"],
    ["the largest subject without a selection", null, "数学"],
    ["the largest subject when the selected point is gone", "gone", "数学"],
  ])("shows %s first", (_, selected, expected) => {
    expect(firstSubject(subjectChoices(points, 4), points, selected)).toBe(expected);
  });
});

import { describe, expect, it } from "vitest";
import { defaultPermissionPolicy, matchRule, PermissionPolicy } from "./permissions";
import { toolRegistry, toToolSchemas } from "./toolRegistry";
import type { ToolDefinition } from "./toolRegistry";

describe("matchRule", () => {
  it.each<[string, string, boolean]>([
    ["*", "anything_at_all", true],
    ["search_*", "search_knowledge", true],
    ["search_*", "web_search", false],
    ["*_draw", "omnidraw_draw", true],
    ["a*b*c", "abc", true],
    ["a*b*c", "aXXbYc", true],
    ["a*b*c", "abcd", false],
    ["math_draw(x=*)", "math_draw", true],
    ["math_draw(x=*)", "math_draw(x=*)", false],
    ["grade.*", "grade_answer", false],
    ["grade_answer", "grade_answer", true],
    ["Grade_answer", "grade_answer", false],
    ["grade", "grade_answer", false],
    ["(x)", "(x)", true],
    ["(x)", "", false],
  ])("%j against %j is %s", (pattern, name, matches) => {
    expect(matchRule(pattern, name)).toBe(matches);
  });
});

describe("decide", () => {
  it.each<[string, boolean, string]>([
    ["web_search", false, "allow"],
    ["search_knowledge", false, "allow"],
    ["generate_exercise", true, "ask"],
    ["math_draw", false, "ask"],
    ["omnidraw_draw", false, "ask"],
    ["omnidraw_draw", true, "allow"],
  ])("the default policy gives %s (read-only %s) %s", (name, readOnly, decision) => {
    expect(defaultPermissionPolicy.decide(name, readOnly, {})).toEqual({ decision });
  });

  it("tries deny rules, then ask, then allow, then read-only, then the mode", () => {
    const policy = new PermissionPolicy({ mode: "deny", allow: ["t_*"], ask: ["t_a*"], deny: ["t_ab"] });
    expect(policy.decide("t_ab", true).decision).toBe("deny");
    expect(policy.decide("t_ac", true).decision).toBe("ask");
    expect(policy.decide("t_b", false).decision).toBe("allow");
    expect(policy.decide("other", true).decision).toBe("allow");
    expect(policy.decide("other", false).decision).toBe("deny");
  });

  it("appends added rules to their lists", () => {
    const policy = new PermissionPolicy();
    expect(policy.decide("x", false).decision).toBe("ask");
    expect(policy.addAllowRule("x")).toEqual({ pattern: "x", decision: "allow" });
    expect(policy.decide("x", false).decision).toBe("allow");
    policy.addAskRule("x");
    expect(policy.decide("x", false).decision).toBe("ask");
    expect(policy.addDenyRule("x*")).toEqual({ pattern: "x*", decision: "deny" });
    expect(policy.decide("x", false).decision).toBe("deny");
    expect(policy.deny).toEqual([{ pattern: "x*", decision: "deny" }]);
  });

  it("checkToolPermission explains refusals", () => {
    const policy = new PermissionPolicy({ deny: ["rm"] });
    expect(policy.checkToolPermission("rm", {})).toEqual({ allowed: false, reason: 'Tool "rm" denied by policy' });
    const long = { text: "长".repeat(300) };
    const asked = policy.checkToolPermission("write", long);
    expect(asked.allowed).toBe(false);
    expect(asked.reason).toBe(`Tool "write" requires user confirmation. Args: ${JSON.stringify(long).slice(0, 200)}`);
    expect(policy.checkToolPermission("read", {}, true)).toEqual({ allowed: true });
  });
});

describe("tool schemas", () => {
  const tool = (name: string, requiresApproval: boolean): ToolDefinition => ({
    name,
    description: `${name} does things`,
    schema: { type: "object", properties: { q: { type: "string" } } },
    meta: { requiresApproval },
    readOnly: !requiresApproval,
    execute: async () => "",
  });

  it("marks the tools that need the user's yes", () => {
    expect(toToolSchemas([tool("a", false), tool("b", true)])).toEqual([
      { type: "function", function: { name: "a", description: "a does things", parameters: tool("a", false).schema } },
      { type: "function", function: { name: "b", description: "b does things [需要用户确认]", parameters: tool("b", true).schema } },
    ]);
  });

  it("offers nothing while no tool is registered", () => {
    expect(toolRegistry.listTools()).toEqual([]);
    expect(toolRegistry.getTool("search_knowledge")).toBeUndefined();
    expect(toToolSchemas()).toEqual([]);
  });
});

// Which tools run at once, which need the user's yes, and which never run.

export const PermissionDecision = { Allow: "allow", Ask: "ask", Deny: "deny" } as const;
export type PermissionDecision = (typeof PermissionDecision)[keyof typeof PermissionDecision];

export interface PermissionRule {
  pattern: string;
  decision: PermissionDecision;
}

export interface PermissionCheck {
  allowed: boolean;
  reason?: string;
}

function globToRegExp(glob: string): RegExp {
  const literal = glob.split("*").map((part) => part.replace(/[.+?^${}()|[\]\\]/g, "\\$&"));
  return new RegExp(`^${literal.join(".*")}$`);
}

/**
 * Whether a rule's pattern names the tool. A pattern such as "math_draw(x=*)"
 * matches on the part before "("; "*" in the name part stands for any run of
 * characters; anything else must equal the name exactly.
 */
export function matchRule(pattern: string, name: string): boolean {
  const paren = pattern.indexOf("(", 1);
  const part = paren > 0 ? pattern.slice(0, paren) : pattern;
  if (part === "*") return true;
  if (part.includes("*")) return globToRegExp(part).test(name);
  return part === name;
}

export class PermissionPolicy {
  mode: PermissionDecision;
  readonly allow: PermissionRule[];
  readonly ask: PermissionRule[];
  readonly deny: PermissionRule[];

  constructor(init: { mode?: PermissionDecision; allow?: string[]; ask?: string[]; deny?: string[] } = {}) {
    this.mode = init.mode ?? PermissionDecision.Ask;
    this.allow = (init.allow ?? []).map((pattern) => ({ pattern, decision: PermissionDecision.Allow }));
    this.ask = (init.ask ?? []).map((pattern) => ({ pattern, decision: PermissionDecision.Ask }));
    this.deny = (init.deny ?? []).map((pattern) => ({ pattern, decision: PermissionDecision.Deny }));
  }

  /** Deny rules first, then ask, then allow; arguments take no part. */
  decide(name: string, readOnly: boolean, _args?: unknown): { decision: PermissionDecision } {
    const matches = (rules: PermissionRule[]) => rules.some((rule) => this.matchRule(rule.pattern, name));
    if (matches(this.deny)) return { decision: PermissionDecision.Deny };
    if (matches(this.ask)) return { decision: PermissionDecision.Ask };
    if (matches(this.allow)) return { decision: PermissionDecision.Allow };
    return { decision: readOnly ? PermissionDecision.Allow : this.mode };
  }

  checkToolPermission(name: string, args: unknown, readOnly = false): PermissionCheck {
    const { decision } = this.decide(name, readOnly, args);
    if (decision === PermissionDecision.Deny) return { allowed: false, reason: `Tool "${name}" denied by policy` };
    if (decision === PermissionDecision.Ask) {
      const argsText = (JSON.stringify(args) ?? "").slice(0, 200);
      return { allowed: false, reason: `Tool "${name}" requires user confirmation. Args: ${argsText}` };
    }
    return { allowed: true };
  }

  addAllowRule(pattern: string): PermissionRule {
    return this.addRule(this.allow, pattern, PermissionDecision.Allow);
  }

  addAskRule(pattern: string): PermissionRule {
    return this.addRule(this.ask, pattern, PermissionDecision.Ask);
  }

  addDenyRule(pattern: string): PermissionRule {
    return this.addRule(this.deny, pattern, PermissionDecision.Deny);
  }

  matchRule(pattern: string, name: string): boolean {
    return matchRule(pattern, name);
  }

  private addRule(list: PermissionRule[], pattern: string, decision: PermissionDecision): PermissionRule {
    const rule = { pattern, decision };
    list.push(rule);
    return rule;
  }
}

/** The one policy the agent loop consults, for the life of the page. */
export const defaultPermissionPolicy = new PermissionPolicy({
  mode: PermissionDecision.Ask,
  allow: ["web_search", "search_knowledge", "analyze_weakpoints"],
  ask: ["generate_exercise", "math_draw", "generate_task_planning", "grade_answer", "summarize_notes"],
});

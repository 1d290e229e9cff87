// The looks of the study report: subject colours, significance and priority
// badges. The figures themselves come from the student's data (studentReport.ts).
import { TriangleAlert, Target, TrendingUp, type LucideIcon } from "lucide-react";

export type SubjectKey = "math" | "english" | "physics" | "chemistry" | "biology";
export type Significance = "critical" | "high" | "medium" | "low";
export type SuggestionPriority = "critical" | "high" | "medium";

export const SUBJECTS: readonly { key: SubjectKey; label: string; color: string }[] = [
  { key: "math", label: "数学", color: "#d97757" },
  { key: "english", label: "英语", color: "#5c8cc7" },
  { key: "physics", label: "物理", color: "#d4a040" },
  { key: "chemistry", label: "化学", color: "#7c9a5a" },
  { key: "biology", label: "生物", color: "#c9669e" },
];

// Colours for the student's other subjects, one chosen by the subject's name.
const OTHER_SUBJECT_COLORS = ["#8b7fc7", "#4fa3a5", "#b8865b", "#6b8fb3", "#a3a34f", "#9c6b8f"];

/** The colour of a subject named by its label: its own for the five, else one of the others by its name. */
export function subjectColor(label: string): string {
  const known = SUBJECTS.find((s) => s.label === label);
  if (known) return known.color;
  let hash = 0;
  for (const char of label) hash = (hash * 31 + (char.codePointAt(0) ?? 0)) >>> 0;
  return OTHER_SUBJECT_COLORS[hash % OTHER_SUBJECT_COLORS.length];
}

export interface BadgeLook {
  label: string;
  color: string;
  background: string;
}

export const SIGNIFICANCE_LOOK: Record<Significance, BadgeLook> = {
  critical: { label: "严重薄弱", color: "#ef4444", background: "rgba(239,68,68,0.12)" },
  high: { label: "高度薄弱", color: "#d97757", background: "rgba(217,119,87,0.14)" },
  medium: { label: "中等薄弱", color: "#d4a040", background: "rgba(212,160,64,0.14)" },
  low: { label: "轻微薄弱", color: "#7c9a5a", background: "rgba(124,154,90,0.14)" },
};

export const PRIORITY_LOOK: Record<SuggestionPriority, BadgeLook & { icon: LucideIcon }> = {
  critical: { label: "紧急", color: "#ef4444", background: "rgba(239,68,68,0.12)", icon: TriangleAlert },
  high: { label: "重要", color: "#d97757", background: "rgba(217,119,87,0.14)", icon: TrendingUp },
  medium: { label: "建议", color: "#d4a040", background: "rgba(212,160,64,0.14)", icon: Target },
};

export type BadgeTone = "red" | "amber" | "green";

/** The badge colour on the page follows how often the point was answered wrongly. */
export function wrongCountTone(wrongCount: number): BadgeTone {
  if (wrongCount >= 10) return "red";
  if (wrongCount >= 5) return "amber";
  return "green";
}

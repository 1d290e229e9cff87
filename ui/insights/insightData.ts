// The study report shown on the insights page and the home summary card. It is
// built into the program: no store or table is read for it.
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

export function subjectOf(key: SubjectKey) {
  const subject = SUBJECTS.find((s) => s.key === key);
  if (!subject) throw new Error(`[insights] unknown subject: ${key}`);
  return subject;
}

export const MASTERY_DATA = [
  { subject: "英语", mastery: 58 },
  { subject: "数学", mastery: 52 },
  { subject: "物理", mastery: 55 },
  { subject: "化学", mastery: 50 },
  { subject: "生物", mastery: 56 },
];

export const MONTHLY_HOURS = [
  { month: "2月", hours: 42 },
  { month: "3月", hours: 56 },
  { month: "4月", hours: 48 },
  { month: "5月", hours: 63 },
  { month: "6月", hours: 71 },
  { month: "7月", hours: 58 },
];

export const TASK_STATUS_DATA = [
  { name: "已完成", value: 48, color: "var(--chart-1)" },
  { name: "进行中", value: 22, color: "var(--chart-2)" },
  { name: "未开始", value: 14, color: "var(--chart-4)" },
];

export const TASK_TOTAL = TASK_STATUS_DATA.reduce((sum, slice) => sum + slice.value, 0);
export const COMPLETION_RATE = Math.round((TASK_STATUS_DATA[0].value / TASK_TOTAL) * 100);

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

export interface WeakPointEntry {
  text: string;
  category: SubjectKey;
  mastery: number;
  significance: Significance;
  wrongCount: number;
  affected: string;
  fix: string;
}

export const WEAK_POINTS: readonly WeakPointEntry[] = [
  { text: "函数与导数", category: "math", mastery: 32, significance: "critical", wrongCount: 12, affected: "数学 / 函数、导数、极值", fix: "强化导数基本公式记忆，每天 5 道导数应用题，重点突破极值与最值问题" },
  { text: "有机化学", category: "chemistry", mastery: 28, significance: "critical", wrongCount: 14, affected: "化学 / 烃的衍生物、同分异构体", fix: "系统梳理官能团性质对比表，练习同分异构体推导，每周完成 2 条有机合成路线" },
  { text: "语法填空", category: "english", mastery: 35, significance: "critical", wrongCount: 10, affected: "英语 / 时态语态、非谓语动词", fix: "每日精读 1 篇完形填空，总结时态语态判断规律，建立非谓语动词用法笔记" },
  { text: "力学综合", category: "physics", mastery: 41, significance: "high", wrongCount: 8, affected: "物理 / 牛顿运动定律、能量守恒", fix: "强化受力分析训练，每天 2 道力学综合题，总结动量与能量守恒题型分类" },
  { text: "完形填空", category: "english", mastery: 43, significance: "high", wrongCount: 7, affected: "英语 / 语境理解、词义辨析", fix: "每周 3 篇完形填空限时训练，积累高频近义词辨析，训练上下文推断思维" },
  { text: "遗传学", category: "biology", mastery: 38, significance: "high", wrongCount: 9, affected: "生物 / 遗传规律、概率计算", fix: "练习遗传图谱分析题，总结概率计算方法，建立遗传题型解题模板" },
  { text: "立体几何", category: "math", mastery: 45, significance: "high", wrongCount: 8, affected: "数学 / 空间向量、二面角", fix: "使用空间坐标系辅助理解，每天 1 道立体几何证明题，强化建系法解题" },
  { text: "电学实验", category: "physics", mastery: 44, significance: "high", wrongCount: 7, affected: "物理 / 电路设计、误差分析", fix: "梳理电学实验基本电路图，练习实验设计步骤，掌握系统误差与偶然误差分析" },
  { text: "阅读理解", category: "english", mastery: 52, significance: "medium", wrongCount: 4, affected: "英语 / 长难句分析、主旨推断", fix: "每日 2 篇阅读限时训练，练习长难句拆解法，总结主旨题解题策略" },
  { text: "概率统计", category: "math", mastery: 50, significance: "medium", wrongCount: 3, affected: "数学 / 排列组合、随机变量", fix: "强化排列组合分类讨论训练，每日 3 道概率计算题，规范分布列书写格式" },
  { text: "化学反应原理", category: "chemistry", mastery: 48, significance: "medium", wrongCount: 6, affected: "化学 / 化学平衡、电离水解", fix: "总结化学平衡计算公式，练习水解平衡判断，每日 2 道 pH 计算题" },
  { text: "细胞代谢", category: "biology", mastery: 55, significance: "medium", wrongCount: 4, affected: "生物 / 光合作用、呼吸作用", fix: "绘制光合呼吸过程对比图，梳理 ATP 产生节点，练习实验设计题" },
];

export interface Suggestion {
  id: number;
  priority: SuggestionPriority;
  title: string;
  summary: string;
  action: string;
}

export const SUGGESTIONS: readonly Suggestion[] = [
  { id: 1, priority: "critical", title: "优先突破函数与导数", summary: "该知识点掌握度仅 32%，为高考高频核心考点。建议在未来两周内集中训练导数应用与极值问题，每日保持 5 道专项题量。", action: "制定专项计划" },
  { id: 2, priority: "high", title: "加强英语语法体系", summary: "语法填空与完形填空均处于薄弱区间，时态语态与非谓语动词是主要失分点。建议建立语法知识网络，结合每日精读巩固。", action: "开始语法训练" },
  { id: 3, priority: "medium", title: "保持每日学习节奏", summary: "近 6 个月平均月度学习时长 56 小时，6 月达峰值后 7 月有所回落。建议稳定每日 2 小时学习时长，避免大幅波动。", action: "查看时长分析" },
  { id: 4, priority: "medium", title: "复习错题查漏补缺", summary: "当前任务完成率 57%，仍有 14 个任务未开始。建议优先清理进行中任务，并定期回顾错题本巩固薄弱知识点。", action: "打开错题本" },
];

/** Number of weak points per subject, in subject order. */
export function subjectCounts(points: readonly WeakPointEntry[] = WEAK_POINTS) {
  return SUBJECTS.map((subject) => ({ ...subject, count: points.filter((p) => p.category === subject.key).length }));
}

export type BadgeTone = "red" | "amber" | "green";

/** The badge colour on the page follows how often the point was answered wrongly. */
export function wrongCountTone(wrongCount: number): BadgeTone {
  if (wrongCount >= 10) return "red";
  if (wrongCount >= 5) return "amber";
  return "green";
}

const isPressing = (value: string) => value === "critical" || value === "high";

/** What the summary card lists: the first three pressing weak points and the first two pressing suggestions. */
export const SUMMARY_WEAK_POINTS = WEAK_POINTS.filter((p) => isPressing(p.significance)).slice(0, 3);
export const SUMMARY_SUGGESTIONS = SUGGESTIONS.filter((s) => isPressing(s.priority)).slice(0, 2);

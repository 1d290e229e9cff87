// The study tools the launcher offers, in the order it shows them.
import { ChartColumn, Dumbbell, Image, Network, StickyNote, type LucideIcon } from "lucide-react";

export interface ToolCard {
  label: string;
  description: string;
  icon: LucideIcon;
  /** Null for a tool that does not exist yet. */
  route: string | null;
  /** Gradient from the top left to the bottom right. */
  gradient: readonly [string, string];
  available: boolean;
}

const PALETTE = {
  orange400: "oklch(75% .183 55.934)",
  red500: "oklch(63.7% .237 25.331)",
  blue400: "oklch(70.7% .165 254.624)",
  indigo500: "oklch(58.5% .233 277.117)",
  green400: "oklch(79.2% .209 151.711)",
  emerald500: "oklch(69.6% .17 162.48)",
  purple400: "oklch(71.4% .203 305.504)",
  violet500: "oklch(60.6% .25 292.717)",
  pink400: "oklch(71.8% .202 349.761)",
  rose500: "oklch(64.5% .246 16.439)",
};

export const TOOL_CARDS: readonly ToolCard[] = [
  { label: "练习", description: "AI 生成练习题，智能批改与讲解", icon: Dumbbell, route: "/exercise", gradient: [PALETTE.orange400, PALETTE.red500], available: true },
  { label: "笔记", description: "富文本笔记，支持 Markdown 与公式", icon: StickyNote, route: "/notes", gradient: [PALETTE.blue400, PALETTE.indigo500], available: true },
  { label: "知识可视化", description: "知识图谱与思维导图，构建知识网络", icon: Network, route: "/knowledge", gradient: [PALETTE.green400, PALETTE.emerald500], available: true },
  { label: "学情分析", description: "学习数据统计，弱点与进度一目了然", icon: ChartColumn, route: "/insights", gradient: [PALETTE.purple400, PALETTE.violet500], available: true },
  { label: "生图引擎", description: "AI 绘图，生成学习插图与示意图", icon: Image, route: null, gradient: [PALETTE.pink400, PALETTE.rose500], available: false },
];

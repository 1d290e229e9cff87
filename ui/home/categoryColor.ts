// The colour of a task category on the home dashboard.
const CATEGORY_COLORS: Record<string, string> = {
  数学: "#5b8def",
  物理: "#8ca06f",
  化学: "#c9a0dc",
  英语: "#e8b86d",
  语文: "#d97757",
  历史: "#a8a29e",
  地理: "#7fb069",
  生物: "#f4a261",
  政治: "#e76f51",
};

export const UNCATEGORISED = "未分类";
const OTHER_COLOR = "#6e6d68";

export function categoryColor(category: string): string {
  return CATEGORY_COLORS[category] ?? OTHER_COLOR;
}

/** The category a task is counted under; an empty one is "未分类". */
export function categoryOf(task: { category: string }): string {
  return task.category === "" ? UNCATEGORISED : task.category;
}

import { describe, expect, it } from "vitest";
import type { CategoryGroup } from "./taskList";
import { listWindow } from "./taskListWindow";

const group = (category: string, count: number): CategoryGroup<number> => ({ category, tasks: Array.from({ length: count }, (_, i) => i) });
const groups = [group("数学", 1000), group("物理", 3), group("未分类", 500)];
const metrics = { headerHeight: 32, rowHeight: 32, viewHeight: 640, margin: 320 };
const drawn = (scrollTop: number, collapsed: readonly string[] = []) =>
  listWindow(groups, new Set(collapsed), { ...metrics, scrollTop }).groups.map(({ category, top, height, first, end }) => [category, top, height, first, end]);

describe("the drawn window of the tasks list", () => {
  it.each<[string, number, string[], (string | number)[][]]>([
    ["at the top: the rows of the view and the margin below it", 0, [], [["数学", 0, 32032, 0, 29], ["物理", 32032, 128, 0, 0], ["未分类", 32160, 16032, 0, 0]]],
    ["scrolled into the first group: the margins above and below", 16000, [], [["数学", 0, 32032, 489, 529], ["物理", 32032, 128, 0, 0], ["未分类", 32160, 16032, 0, 0]]],
    [
      "across the end of one group and the start of the next",
      31800,
      [],
      [["数学", 0, 32032, 982, 1000], ["物理", 32032, 128, 0, 3], ["未分类", 32160, 16032, 0, 18]],
    ],
    ["with the first group closed", 0, ["数学"], [["数学", 0, 32, 0, 0], ["物理", 32, 128, 0, 3], ["未分类", 160, 16032, 0, 24]]],
    ["at the very end", 47552, [], [["数学", 0, 32032, 1000, 1000], ["物理", 32032, 128, 3, 3], ["未分类", 32160, 16032, 470, 500]]],
  ])("%s", (_, scrollTop, collapsed, expected) => {
    expect(drawn(scrollTop, collapsed)).toEqual(expected);
  });

  it("is as high as all headers and the rows of the open groups", () => {
    expect(listWindow(groups, new Set(["未分类"]), { ...metrics, scrollTop: 0 }).height).toBe(3 * 32 + 1003 * 32);
  });

  it("draws no more rows than fit the view and its margins, however long the list", () => {
    const long = [group("数学", 100_000)];
    const [{ first, end }] = listWindow(long, new Set(), { ...metrics, scrollTop: 1_000_000 }).groups;
    expect(end - first).toBe((640 + 2 * 320) / 32);
  });
});

// Which cards of the notes list are drawn: each card's height is known from
// what it shows, and only the cards within the scrolled view and a margin
// around it are drawn, so that the list costs the same whatever the number of
// stored notes.

export interface CardLayout {
  /** Each card's top, in px from the list's top. */
  tops: number[];
  /** The whole list's height, in px. */
  height: number;
}

/** Cards of the given heights, one below the other, `gap` px apart. */
export function layCards(heights: readonly number[], gap: number): CardLayout {
  const tops: number[] = [];
  let top = 0;
  for (const height of heights) {
    tops.push(top);
    top += height + gap;
  }
  return { tops, height: Math.max(0, top - gap) };
}

/** The drawn cards: indexes `first` (inclusive) to `end` (exclusive). */
export function drawnCards(
  { tops }: CardLayout,
  heights: readonly number[],
  { from, to }: { from: number; to: number },
): { first: number; end: number } {
  // The first card whose bottom reaches `from`, then every card that starts before `to`.
  let low = 0;
  let high = tops.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (tops[middle] + heights[middle] < from) low = middle + 1;
    else high = middle;
  }
  let end = low;
  while (end < tops.length && tops[end] <= to) end += 1;
  return { first: low, end };
}

// Where each card of the task card stack stands and how it looks, by its depth
// in the stack (0 for the card on top) and whether it is selected.

export const CARD_WIDTH = 116;
export const CARD_HEIGHT = 146;
export const CARD_RADIUS = 16;
export const CARD_OVERLAP = -52;

export const CARD_TRANSITION = "transform 0.5s cubic-bezier(0.2, 0.8, 0.2, 1), opacity 0.4s ease, filter 0.4s ease";

const INNER_HIGHLIGHTS = "inset 0 1px 0 rgba(255, 255, 255, 0.35), inset 0 0 0 1px rgba(255, 255, 255, 0.12)";

/** Rounds away the float noise of the sums below (0.30000000000000004 and the like). */
const tidy = (value: number) => Number(value.toFixed(4));

export interface CardGeometry {
  transform: string;
  opacity: number;
  brightness: number;
  boxShadow: string;
}

export function cardGeometry(depth: number, selected: boolean): CardGeometry {
  if (selected) {
    return {
      transform: "translate3d(-20px, -32px, 120px) rotateY(0deg) scale(1.06)",
      opacity: 1,
      brightness: 1,
      boxShadow: `0 24px 48px rgba(0, 0, 0, 0.35), ${INNER_HIGHLIGHTS}`,
    };
  }
  const g = depth;
  return {
    transform: `rotateY(${tidy(12 + 2.5 * g)}deg) scale(${tidy(Math.max(0.82, 1 - 0.018 * g))})`,
    opacity: tidy(Math.max(0.55, 1 - 0.045 * g)),
    brightness: tidy(1 - 0.03 * g),
    boxShadow: `0 ${4 + g}px ${14 + 3 * g}px rgba(0, 0, 0, ${tidy(0.25 + 0.02 * g)}), ${INNER_HIGHLIGHTS}`,
  };
}

/** The card face: the card's colour fading down and across, stronger while selected. */
export function cardFace(color: string, selected: boolean): string {
  const [a, b, c, d] = selected ? ["ee", "bb", "77", "55"] : ["cc", "88", "44", "22"];
  return `linear-gradient(160deg, ${color}${a} 0%, ${color}${b} 40%, ${color}${c} 75%, ${color}${d} 100%)`;
}

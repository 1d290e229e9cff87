// Where each card of the task card stack stands and how it looks, by its depth
// in the stack (0 for the card on top) and whether it is selected, and how
// many cards a stack of a given width shows.
//
// The stack is drawn in two dimensions: a card turned away from the viewer
// is narrowed by the cosine of its turn, the selected card brought towards
// the viewer is enlarged as the stack's perspective of 1100 px would enlarge
// it, and a card's dimming is a dark veil over it. So no card needs a 3-D
// layer, a filter or a backdrop of its own, which the engine would keep in
// memory per card.

export const CARD_WIDTH = 116;
export const CARD_HEIGHT = 146;
export const CARD_RADIUS = 16;
export const CARD_OVERLAP = -52;

/** The most cards a stack draws, however wide; the others are counted. */
export const MAX_STACK_CARDS = 12;
/** The cards drawn before the stack's width is known. */
const UNMEASURED_STACK_CARDS = 5;

export const CARD_TRANSITION = "transform 0.5s cubic-bezier(0.2, 0.8, 0.2, 1), opacity 0.4s ease";
export const VEIL_TRANSITION = "opacity 0.4s ease";

const INNER_HIGHLIGHTS = "inset 0 1px 0 rgba(255, 255, 255, 0.35), inset 0 0 0 1px rgba(255, 255, 255, 0.12)";

const PERSPECTIVE = 1100;
const SELECTED_LIFT = 120;
const SELECTED_SCALE = 1.06 * (PERSPECTIVE / (PERSPECTIVE - SELECTED_LIFT));

/** Rounds away the float noise of the sums below (0.30000000000000004 and the like). */
const tidy = (value: number) => Number(value.toFixed(4));

export interface CardGeometry {
  transform: string;
  opacity: number;
  /** 1 for full brightness; the veil over the card has the opacity 1 - brightness. */
  brightness: number;
  boxShadow: string;
}

export function cardGeometry(depth: number, selected: boolean): CardGeometry {
  if (selected) {
    return {
      transform: `translate(-20px, -32px) scale(${tidy(SELECTED_SCALE)})`,
      opacity: 1,
      brightness: 1,
      boxShadow: `0 24px 48px rgba(0, 0, 0, 0.35), ${INNER_HIGHLIGHTS}`,
    };
  }
  const g = depth;
  const turn = ((12 + 2.5 * g) * Math.PI) / 180;
  const scale = Math.max(0.82, 1 - 0.018 * g);
  return {
    transform: `scale(${tidy(scale * Math.cos(turn))}, ${tidy(scale)})`,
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

/**
 * How many cards a stack `width` px wide shows with every card's uncovered
 * strip whole: the first card in full, each further one shifted by the
 * card's width less the overlap; at least one, at most MAX_STACK_CARDS.
 */
export function stackCapacity(width: number): number {
  if (!(width > 0)) return UNMEASURED_STACK_CARDS;
  const fits = Math.floor((width - CARD_WIDTH) / (CARD_WIDTH + CARD_OVERLAP)) + 1;
  return Math.min(MAX_STACK_CARDS, Math.max(1, fits));
}

// Counting the atoms of each element and the charge in a formula written in
// the engine's markup (H_2O, Fe(OH)_3, SO_4^{2-}, CuSO_4·5H_2O), and checking
// that both sides of an equation hold the same atoms and the same charge.

export interface Composition {
  atoms: Map<string, number>;
  charge: number;
}

const ELEMENTS = new Set(
  (
    "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se Br Kr " +
    "Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu " +
    "Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr " +
    "Rf Db Sg Bh Hs Mt Ds Rg Cn Nh Fl Mc Lv Ts Og"
  ).split(" "),
);

/** The element symbol at the start of a text: two letters where they name an element, else one. */
function readElement(text: string): string | undefined {
  const two = text.slice(0, 2);
  if (/^[A-Z][a-z]$/.test(two) && ELEMENTS.has(two)) return two;
  return ELEMENTS.has(text[0]) ? text[0] : undefined;
}

/** Reads a count after an element or a bracket: _2, _{12} or plain digits; none is 1. */
function readCount(text: string, at: number): { count: number; next: number } {
  const match = /^(?:_\{(\d+)\}|_(\d+)|(\d+))/.exec(text.slice(at));
  if (!match) return { count: 1, next: at };
  return { count: Number(match[1] ?? match[2] ?? match[3]), next: at + match[0].length };
}

/** Reads a charge: ^{2-}, ^{+}, ^{-2}, ^2+, ^+ ; none is 0. */
function readCharge(text: string, at: number): { charge: number; next: number } | undefined {
  const match = /^\^(?:\{(\d*)([+-])(\d*)\}|(\d*)([+-]))/.exec(text.slice(at));
  if (!match) return undefined;
  const digits = match[1] || match[3] || match[4] || "1";
  const sign = (match[2] ?? match[5]) === "-" ? -1 : 1;
  return { charge: sign * Number(digits), next: at + match[0].length };
}

function add(into: Map<string, number>, from: Map<string, number>, times: number): void {
  for (const [element, count] of from) into.set(element, (into.get(element) ?? 0) + count * times);
}

/** One part of a formula without its leading coefficient, or undefined where it holds anything else. */
function readPart(text: string): Composition | undefined {
  if (/^e\^(?:\{-\}|-)$/.test(text)) return { atoms: new Map(), charge: -1 };
  const stack: Map<string, number>[] = [new Map()];
  let charge = 0;
  let at = 0;
  while (at < text.length) {
    const char = text[at];
    const element = readElement(text.slice(at));
    if (element !== undefined) {
      const { count, next } = readCount(text, at + element.length);
      add(stack[stack.length - 1], new Map([[element, 1]]), count);
      at = next;
    } else if (char === "(" || char === "[") {
      stack.push(new Map());
      at++;
    } else if ((char === ")" || char === "]") && stack.length > 1) {
      const group = stack.pop() as Map<string, number>;
      const { count, next } = readCount(text, at + 1);
      add(stack[stack.length - 1], group, count);
      at = next;
    } else if (char === "^" && at > 0) {
      const read = readCharge(text, at);
      if (read === undefined || read.next !== text.length) return undefined;
      charge = read.charge;
      at = read.next;
    } else {
      return undefined;
    }
  }
  if (stack.length !== 1 || stack[0].size === 0) return undefined;
  return { atoms: stack[0], charge };
}

/**
 * The atoms and charge of a term as written, its leading coefficient
 * included (2H_2O holds four H and two O); gas and precipitate marks and
 * spaces are ignored. Undefined for a term that is not a formula.
 */
export function composition(term: string): Composition | undefined {
  const cleaned = term.replace(/[\s↑↓]/g, "");
  if (cleaned === "") return undefined;
  const total: Composition = { atoms: new Map(), charge: 0 };
  for (const piece of cleaned.split(/[·•∙]/)) {
    const match = /^(\d*)(.*)$/.exec(piece) as RegExpExecArray;
    const times = match[1] === "" ? 1 : Number(match[1]);
    const part = readPart(match[2]);
    if (part === undefined || times === 0) return undefined;
    add(total.atoms, part.atoms, times);
    total.charge += part.charge * times;
  }
  return total;
}

/** The sum of a side's terms, or undefined when one of them is not a formula. */
export function sideComposition(terms: readonly string[]): Composition | undefined {
  const total: Composition = { atoms: new Map(), charge: 0 };
  for (const term of terms) {
    const part = composition(term);
    if (part === undefined) return undefined;
    add(total.atoms, part.atoms, 1);
    total.charge += part.charge;
  }
  return total;
}

export interface Imbalance {
  /** An element symbol, or "电荷" for the charge. */
  what: string;
  left: number;
  right: number;
}

/** Where the two sides differ: each element whose counts differ, then the charge; empty when balanced. */
export function imbalances(left: Composition, right: Composition): Imbalance[] {
  const elements = [...new Set([...left.atoms.keys(), ...right.atoms.keys()])];
  const differing: Imbalance[] = elements
    .map((what) => ({ what, left: left.atoms.get(what) ?? 0, right: right.atoms.get(what) ?? 0 }))
    .filter((entry) => entry.left !== entry.right);
  if (left.charge !== right.charge) differing.push({ what: "电荷", left: left.charge, right: right.charge });
  return differing;
}

/** A formula in Hill order (C, then H, then the rest alphabetically) in the engine's markup: C_2H_6O. */
export function hillFormula(atoms: Map<string, number>): string {
  const order = [...atoms.keys()].filter((e) => (atoms.get(e) ?? 0) > 0);
  const hasCarbon = order.includes("C");
  order.sort((a, b) => {
    const rank = (e: string) => (hasCarbon && e === "C" ? 0 : hasCarbon && e === "H" ? 1 : 2);
    return rank(a) - rank(b) || a.localeCompare(b);
  });
  return order
    .map((e) => {
      const n = atoms.get(e) ?? 0;
      if (n === 1) return e;
      return n < 10 ? `${e}_${n}` : `${e}_{${n}}`;
    })
    .join("");
}

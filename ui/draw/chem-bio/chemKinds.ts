// The chemistry kinds and the order in which they register.
//
// Adding a kind: write its renderer in a file of its own in this folder (for
// example molecule.ts exporting `renderMolecule`, with molecule.test.ts
// beside it), importing what it draws with from "../engine/core"; then import
// it here and add it to CHEM_RENDERERS under its kind id. The order below is
// fixed and already lists every chemistry kind; registration follows it.
import { registerGroup } from "../engine/core";
import type { DiagramRenderer } from "../engine/core";
import { renderApparatus } from "./apparatus";
import { renderCrystal } from "./crystal";
import { renderFormula } from "./formula";
import { renderMolecule } from "./molecule";
import { renderPeriodic } from "./periodic";
import { renderReaction } from "./reaction";
import { renderStructure } from "./structure";

export const CHEM_KINDS = [
  "chem:molecule",
  "chem:formula",
  "chem:structure",
  "chem:crystal",
  "chem:apparatus",
  "chem:periodic",
  "chem:reaction",
] as const;

export type ChemKind = (typeof CHEM_KINDS)[number];

const CHEM_RENDERERS: Record<ChemKind, DiagramRenderer> = {
  "chem:molecule": renderMolecule,
  "chem:formula": renderFormula,
  "chem:structure": renderStructure,
  "chem:crystal": renderCrystal,
  "chem:apparatus": renderApparatus,
  "chem:periodic": renderPeriodic,
  "chem:reaction": renderReaction,
};

export function registerChemRenderers(): ChemKind[] {
  return registerGroup(CHEM_KINDS, CHEM_RENDERERS);
}

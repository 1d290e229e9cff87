// The biology kinds and the order in which they register.
//
// Adding a kind: write its renderer in a file of its own in this folder (for
// example cell.ts exporting `renderCell`, with cell.test.ts beside it),
// importing what it draws with from "../engine/core"; then import it here and
// add it to BIO_RENDERERS under its kind id. The order below is fixed and
// already lists every biology kind; registration follows it.
import { registerGroup } from "../engine/core";
import type { DiagramRenderer } from "../engine/core";
import { renderAnatomy } from "./anatomy";
import { renderCell } from "./cell";
import { renderEcology } from "./ecology";
import { renderExperiment } from "./experiment";
import { renderGenetics } from "./genetics";
import { renderMolecular } from "./molecular";

export const BIO_KINDS = ["bio:cell", "bio:genetics", "bio:molecular", "bio:ecology", "bio:anatomy", "bio:experiment"] as const;

export type BioKind = (typeof BIO_KINDS)[number];

const BIO_RENDERERS: Record<BioKind, DiagramRenderer> = {
  "bio:cell": renderCell,
  "bio:genetics": renderGenetics,
  "bio:molecular": renderMolecular,
  "bio:ecology": renderEcology,
  "bio:anatomy": renderAnatomy,
  "bio:experiment": renderExperiment,
};

export function registerBioRenderers(): BioKind[] {
  return registerGroup(BIO_KINDS, BIO_RENDERERS);
}

// Renderers of the optics, wave, thermodynamics, electromagnetism, field,
// atom and experiment kinds, by kind id (see physicsKinds.ts for how a kind
// is added).
import type { GroupRenderers } from "../engine/core";
import { renderAtom } from "./atom";
import { renderEm } from "./em";
import { renderExperiment } from "./experiment";
import { renderField } from "./field";
import { renderOptics } from "./optics";
import type { PhysicsKind } from "./physicsKinds";
import { renderThermo } from "./thermo";
import { renderWave } from "./wave";

export const OPTICS_FIELDS_ATOM_RENDERERS: GroupRenderers<PhysicsKind> = {
  "physics:optics": renderOptics,
  "physics:wave": renderWave,
  "physics:thermo": renderThermo,
  "physics:em": renderEm,
  "physics:field": renderField,
  "physics:atom": renderAtom,
  "physics:experiment": renderExperiment,
};

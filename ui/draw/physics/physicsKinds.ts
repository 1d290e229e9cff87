// The physics kinds and the order in which they register.
//
// Adding a kind: write its renderer in a file of its own in this folder (for
// example force.ts exporting `renderForce`, with force.test.ts beside it),
// importing what it draws with from "../engine/core"; then import it here and
// add it to PHYSICS_RENDERERS under its kind id. The order below is fixed and
// already lists every physics kind; registration follows it.
import { registerGroup } from "../engine/core";
import type { DiagramRenderer } from "../engine/core";
import { renderAtom } from "./atom";
import { renderCircuit } from "./circuit";
import { renderEm } from "./em";
import { renderExperiment } from "./experiment";
import { renderField } from "./field";
import { renderForce } from "./force";
import { renderKinematics } from "./kinematics";
import { renderMotion } from "./motion";
import { renderOptics } from "./optics";
import { renderThermo } from "./thermo";
import { renderWave } from "./wave";

export const PHYSICS_KINDS = [
  "physics:force",
  "physics:motion",
  "physics:circuit",
  "physics:optics",
  "physics:wave",
  "physics:thermo",
  "physics:em",
  "physics:kinematics",
  "physics:field",
  "physics:atom",
  "physics:experiment",
] as const;

export type PhysicsKind = (typeof PHYSICS_KINDS)[number];

const PHYSICS_RENDERERS: Record<PhysicsKind, DiagramRenderer> = {
  "physics:force": renderForce,
  "physics:motion": renderMotion,
  "physics:circuit": renderCircuit,
  "physics:optics": renderOptics,
  "physics:wave": renderWave,
  "physics:thermo": renderThermo,
  "physics:em": renderEm,
  "physics:kinematics": renderKinematics,
  "physics:field": renderField,
  "physics:atom": renderAtom,
  "physics:experiment": renderExperiment,
};

export function registerPhysicsRenderers(): PhysicsKind[] {
  return registerGroup(PHYSICS_KINDS, PHYSICS_RENDERERS);
}

// The physics kinds and the order in which they register.
//
// Adding a kind: write its renderer in a file of its own in this folder (for
// example force.ts exporting `renderForce`, with force.test.ts beside it),
// importing what it draws with from "../engine/core". Then add it under its
// kind id to the renderer list of its own issue: forceMotionCircuitRenderers.ts
// (force, motion, kinematics, circuit) or opticsFieldsAtomRenderers.ts (the
// rest). The order below is fixed and already lists every physics kind;
// registration follows it, whichever list a renderer comes from.
import { registerGroup } from "../engine/core";
import { FORCE_MOTION_CIRCUIT_RENDERERS } from "./forceMotionCircuitRenderers";
import { OPTICS_FIELDS_ATOM_RENDERERS } from "./opticsFieldsAtomRenderers";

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

export function registerPhysicsRenderers(): PhysicsKind[] {
  return registerGroup(PHYSICS_KINDS, { ...FORCE_MOTION_CIRCUIT_RENDERERS, ...OPTICS_FIELDS_ATOM_RENDERERS });
}

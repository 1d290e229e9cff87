// Renderers of the force, motion, kinematics and circuit kinds, by kind id
// (see physicsKinds.ts for how a kind is added).
import type { GroupRenderers } from "../engine/core";
import { renderCircuit } from "./circuit";
import { renderForce } from "./force";
import { renderKinematics } from "./kinematics";
import { renderMotion } from "./motion";
import type { PhysicsKind } from "./physicsKinds";

export const FORCE_MOTION_CIRCUIT_RENDERERS: GroupRenderers<PhysicsKind> = {
  "physics:force": renderForce,
  "physics:motion": renderMotion,
  "physics:circuit": renderCircuit,
  "physics:kinematics": renderKinematics,
};

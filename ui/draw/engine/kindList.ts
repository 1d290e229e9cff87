// The one list of the engine's diagram kinds: the five groups in the order
// in which they register, each group's kinds in its own order. The registry,
// the tutor's drawing tool and the tests all read it; a kind is added to its
// group's list and nowhere else.
import { BIO_KIND_LIST, registerBioRenderers } from "../chem-bio/bioKinds";
import { CHEM_KIND_LIST, registerChemRenderers } from "../chem-bio/chemKinds";
import { PHYSICS_KIND_LIST, registerPhysicsRenderers } from "../physics/physicsKinds";
import { GENERAL_KIND_LIST, registerDiagramRenderers } from "./kinds/generalKinds";
import { IMAGE_KIND_LIST, registerImageRenderers } from "./kinds/imageKinds";
import type { DiagramKindDescriptor } from "./types";

export interface KindGroup {
  name: "physics" | "chemistry" | "biology" | "general" | "image";
  kinds: readonly DiagramKindDescriptor[];
  /** Registers the group's kinds in its order and answers their ids. */
  register: () => string[];
}

export const KIND_GROUPS: readonly KindGroup[] = [
  { name: "physics", kinds: PHYSICS_KIND_LIST, register: registerPhysicsRenderers },
  { name: "chemistry", kinds: CHEM_KIND_LIST, register: registerChemRenderers },
  { name: "biology", kinds: BIO_KIND_LIST, register: registerBioRenderers },
  { name: "general", kinds: GENERAL_KIND_LIST, register: registerDiagramRenderers },
  { name: "image", kinds: IMAGE_KIND_LIST, register: registerImageRenderers },
];

/** Every kind, group by group. */
export const ALL_KINDS: readonly DiagramKindDescriptor[] = KIND_GROUPS.flatMap((group) => group.kinds);

// The diagram engine's public entry. Loading it registers every kind, group
// by group: physics, chemistry, biology, general, image.
import { registerBioRenderers } from "../chem-bio/bioKinds";
import { registerChemRenderers } from "../chem-bio/chemKinds";
import { registerPhysicsRenderers } from "../physics/physicsKinds";
import { registerDiagramRenderers } from "./kinds/diagramKinds";
import { registerImageRenderers } from "./kinds/imageKinds";

export * from "./core";
export { registerPhysicsRenderers, registerChemRenderers, registerBioRenderers, registerDiagramRenderers, registerImageRenderers };
export { PHYSICS_KINDS } from "../physics/physicsKinds";
export { CHEM_KINDS } from "../chem-bio/chemKinds";
export { BIO_KINDS } from "../chem-bio/bioKinds";
export { DIAGRAM_KINDS } from "./kinds/diagramKinds";
export { IMAGE_KINDS } from "./kinds/imageKinds";

registerPhysicsRenderers();
registerChemRenderers();
registerBioRenderers();
registerDiagramRenderers();
registerImageRenderers();

// The diagram engine's public entry. Loading it registers every kind of the
// kind list, group by group: physics, chemistry, biology, general, image.
import { KIND_GROUPS } from "./kindList";

export * from "./core";
export { KIND_GROUPS, ALL_KINDS, type KindGroup } from "./kindList";

for (const group of KIND_GROUPS) group.register();

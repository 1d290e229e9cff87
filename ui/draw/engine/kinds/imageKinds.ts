// The image kinds and the order in which they register.
//
// Adding a kind: write its renderer in a file of its own in this folder (for
// example chart.ts exporting `renderChart`, with chart.test.ts beside it),
// importing what it draws with from "../core"; then import it here and add
// it to IMAGE_RENDERERS under its kind id. The order below is fixed and
// already lists every image kind; registration follows it.
import { registerGroup } from "../core";
import type { DiagramRenderer } from "../core";
import { renderAnnotatedPicture } from "./annotatedPicture";
import { renderChart } from "./chart";
import { renderIcon } from "./icon";
import { renderIllustration } from "./illustration";

export const IMAGE_KINDS = ["image:illustration", "image:diagram", "image:chart", "image:icon"] as const;

export type ImageKind = (typeof IMAGE_KINDS)[number];

const IMAGE_RENDERERS: Record<ImageKind, DiagramRenderer> = {
  "image:illustration": renderIllustration,
  "image:diagram": renderAnnotatedPicture,
  "image:chart": renderChart,
  "image:icon": renderIcon,
};

export function registerImageRenderers(): ImageKind[] {
  return registerGroup(IMAGE_KINDS, IMAGE_RENDERERS);
}

// The image kinds, in the order in which they register: each kind's
// renderer, the sample configs beside it and what the tutor is told about it
// (what it draws and the config fields its renderer reads, with the shape of
// each value: "a|b|c" lists the choices, "数" is a number, "布尔" a flag,
// "文本" a text, "[{x, y}]" a list of objects with those members).
import { registerGroup } from "../core";
import type { DiagramKindDescriptor } from "../core";
import { renderAnnotatedPicture } from "./annotatedPicture";
import { renderChart } from "./chart";
import { renderIcon } from "./icon";
import { renderIllustration } from "./illustration";
import annotatedPictureSamples from "./annotatedPicture.samples.json";
import chartSamples from "./chart.samples.json";
import iconSamples from "./icon.samples.json";
import illustrationSamples from "./illustration.samples.json";

export const IMAGE_KIND_LIST = [
  { id: "image:illustration", render: renderIllustration, samples: illustrationSamples, guide: { description: "示意插画：人物、场景、物体", fields: { type: "person|scene|object", style: "文本", subject: "文本", color: "文本", labels: "布尔" } } },
  { id: "image:diagram", render: renderAnnotatedPicture, samples: annotatedPictureSamples, guide: { description: "带标注的示意图", fields: { title: "文本", background: "文本", annotations: "[{position, text, color, marker}]" } } },
  { id: "image:chart", render: renderChart, samples: chartSamples, guide: { description: "统计图：柱状、折线、面积、雷达图（柱状、面积、雷达图的数值轴从 0 开始；折线图按数据范围取轴，点与点之间连直线）", fields: { type: "bar|line|area|radar", title: "文本", xLabel: "文本", yLabel: "文本", categories: "[文本...]", series: "[{name, values, color}]，values 为与 categories 一一对应的数", startAtZero: "布尔，可省略：数值轴是否从 0 开始（柱状、面积、雷达默认是，折线默认否）" } } },
  { id: "image:icon", render: renderIcon, samples: iconSamples, guide: { description: "图标", fields: { type: "文本", size: "数", color: "文本", count: "数" } } },
] as const satisfies readonly DiagramKindDescriptor[];

export type ImageKind = (typeof IMAGE_KIND_LIST)[number]["id"];

export function registerImageRenderers(): ImageKind[] {
  return registerGroup(IMAGE_KIND_LIST);
}

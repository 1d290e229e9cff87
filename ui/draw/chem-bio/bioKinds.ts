// The biology kinds, in the order in which they register: each kind's
// renderer, the sample configs beside it and what the tutor is told about it
// (what it draws and the config fields its renderer reads, with the shape of
// each value: "a|b|c" lists the choices, "数" is a number, "布尔" a flag,
// "文本" a text, "[{x, y}]" a list of objects with those members).
import { registerGroup } from "../engine/core";
import type { DiagramKindDescriptor } from "../engine/core";
import { renderAnatomy } from "./anatomy";
import { renderCell } from "./cell";
import { renderEcology } from "./ecology";
import { renderExperiment } from "./experiment";
import { renderGenetics } from "./genetics";
import { renderMolecular } from "./molecular";
import anatomySamples from "./anatomy.samples.json";
import cellSamples from "./cell.samples.json";
import ecologySamples from "./ecology.samples.json";
import experimentSamples from "./experiment.samples.json";
import geneticsSamples from "./genetics.samples.json";
import molecularSamples from "./molecular.samples.json";

export const BIO_KIND_LIST = [
  { id: "bio:cell", render: renderCell, samples: cellSamples, guide: { description: "动物细胞、植物细胞、有丝分裂、减数分裂（分裂图以 2n = 4 示意：有丝分裂各期都是 4 条，减Ⅰ后每个细胞 2 条；后期起姐妹染色单体分开画成单线）", fields: { type: "animal|plant|mitosis|meiosis", labels: "布尔", showOrganelles: "布尔", stage: "文本，有丝分裂 prophase、metaphase、anaphase、telophase；减数分裂 prophase1、metaphase1、anaphase1、metaphase2、anaphase2；all 或省略画全部" } } },
  { id: "bio:genetics", render: renderGenetics, samples: geneticsSamples, guide: { description: "遗传：棋盘格（Punnett，给出基因型比和表型比，如 YyRr × YyRr 的 9:3:3:1）、系谱图（嫁入/娶入的配偶与其伴侣画在同一代）", fields: { type: "punnett|pedigree", squareSize: "数，2 为一对基因，4 为两对基因", parentGenotypes: "[文本...]，两个亲本的基因型，如 [\"YyRr\", \"YyRr\"]；亲本₁ 的配子在左列，亲本₂ 的配子在上行", showLabels: "布尔", generations: "[{id, genotype, parents}]，genotype 前可加 男/女 或 M:/F:，parents 为父母的 id" } } },
  { id: "bio:molecular", render: renderMolecular, samples: molecularSamples, guide: { description: "DNA 双螺旋（两条链反向平行，标出 5′/3′ 端）、转录、翻译（读到终止密码子为止，终止密码子不编码氨基酸）", fields: { type: "dna|transcription|translation", sequence: "文本，碱基序列，如 ATGCGA 或 AUGGGC", highlightRegion: "[数, 数]，要高亮的碱基（dna）或密码子（translation）序号范围", showLabels: "布尔" } } },
  { id: "bio:ecology", render: renderEcology, samples: ecologySamples, guide: { description: "食物链、食物网、能量金字塔、物质循环（碳循环画大气 CO₂、植物、动物、分解者，箭头旁注明光合作用、呼吸作用、摄食、分解作用）", fields: { type: "foodchain|foodweb|pyramid|cycle", cycle: "carbon、nitrogen 或 water", organisms: "[{name, role, level}]", flows: "[{from, to, label}]", labels: "布尔" } } },
  { id: "bio:anatomy", render: renderAnatomy, samples: anatomySamples, guide: { description: "人体系统：循环（含体循环与肺循环）、呼吸、消化；均为正面观，身体左侧在观看者右侧（左肺、胃在右，肝脏在左）", fields: { system: "circulatory|respiratory|digestive", showLabels: "布尔", highlight: "[文本...]，要用黄色圈出的器官名称，如 心脏、左肺、胃" } } },
  { id: "bio:experiment", render: renderExperiment, samples: experimentSamples, guide: { description: "生物实验：显微镜视野（洋葱等植物表皮画成长方形细胞）、生化检测试管（试管里画试剂本身的颜色，如碘液棕黄、斐林试剂蓝色）", fields: { type: "microscopy|tubes", specimen: "文本，标本名称", magnification: "数，放大倍数", reagents: "[文本...]，试剂名称，如 碘液、斐林试剂、双缩脲试剂、苏丹Ⅲ染液", observations: "[文本...]，观察记录", labels: "布尔" } } },
] as const satisfies readonly DiagramKindDescriptor[];

export type BioKind = (typeof BIO_KIND_LIST)[number]["id"];

export function registerBioRenderers(): BioKind[] {
  return registerGroup(BIO_KIND_LIST);
}

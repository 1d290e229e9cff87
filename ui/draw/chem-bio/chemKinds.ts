// The chemistry kinds, in the order in which they register: each kind's
// renderer, the sample configs beside it and what the tutor is told about it
// (what it draws and the config fields its renderer reads, with the shape of
// each value: "a|b|c" lists the choices, "数" is a number, "布尔" a flag,
// "文本" a text, "[{x, y}]" a list of objects with those members).
import { registerGroup } from "../engine/core";
import type { DiagramKindDescriptor } from "../engine/core";
import { renderApparatus } from "./apparatus";
import { renderCrystal } from "./crystal";
import { renderFormula } from "./formula";
import { renderMolecule } from "./molecule";
import { renderPeriodic } from "./periodic";
import { renderReaction } from "./reaction";
import { renderStructure } from "./structure";
import apparatusSamples from "./apparatus.samples.json";
import crystalSamples from "./crystal.samples.json";
import formulaSamples from "./formula.samples.json";
import moleculeSamples from "./molecule.samples.json";
import periodicSamples from "./periodic.samples.json";
import reactionSamples from "./reaction.samples.json";
import structureSamples from "./structure.samples.json";

export const CHEM_KIND_LIST = [
  { id: "chem:molecule", render: renderMolecule, samples: moleculeSamples, guide: { description: "分子结构：路易斯式（孤对电子画在没有键的方向）、球棍模型、比例模型", fields: { style: "lewis|ballstick|spacefill", atoms: "[{element, position}]，position 为 [x, y] 像素坐标，全部给出时按坐标摆放", bonds: "[{from, to, order}]，from/to 为 atoms 的序号（从 0 起），order 为键级", showLonePairs: "布尔", labels: "布尔" } } },
  { id: "chem:formula", render: renderFormula, samples: formulaSamples, guide: { description: "化学方程式（含配平检查：逐个元素清点两边原子数，离子方程式还核对电荷；只有真正配平才显示 √ 已配平，否则显示 × 未配平并列出不等的元素）", fields: { reactants: "[{formula, label}]，formula 如 2H_2、SO_4^{2-}、CuSO_4·5H_2O，开头数字为系数；label 为状态如 g、aq、s", products: "[{formula}]", conditions: "文本，写在箭头上方", catalyst: "文本，写在箭头下方", balanced: "布尔，给出时显示配平检查结果（结果按原子数计算，不照抄此值）" } } },
  { id: "chem:structure", render: renderStructure, samples: structureSamples, guide: { description: "碳骨架（锯齿形主链，每个碳四个键，H 数 = 4 − 键数）、苯环、烷烃的碳链同分异构体；标题分子式按画出的结构计算", fields: { type: "skeleton|isomer|benzene", carbonChain: "数，主链碳原子数（isomer 为烷烃碳数 3–10）", branches: "[{position, group}]，position 为主链第几个碳（从 1 起），group 如 CH_3、OH、Cl、COOH，=O 表示双键氧", showHydrogens: "布尔", formula: "文本，仅苯环标题使用；骨架与同分异构体的分子式按结构计算" } } },
  { id: "chem:crystal", render: renderCrystal, samples: crystalSamples, guide: { description: "晶胞球棍模型（斜视图，每个粒子都看得见）：NaCl（14 个 Cl⁻、13 个 Na⁺）、CsCl（体心 Cs⁺）、金刚石、石墨（两层六元环层）、简单立方金属", fields: { type: "nacl|cscl|diamond|graphite|metal", unitCellOnly: "布尔，是则只画一个晶胞，否则画更大的一块", showBonds: "布尔", showLabels: "布尔，在球上标出离子或原子符号" } } },
  { id: "chem:apparatus", render: renderApparatus, samples: apparatusSamples, guide: { description: "实验仪器与液体分层", fields: { type: "tube|distillation|filtration|titration", substances: "[{name, color, level}]", labels: "[文本...]", showFlow: "布尔" } } },
  { id: "chem:periodic", render: renderPeriodic, samples: periodicSamples, guide: { description: "元素周期表主族片段", fields: { highlight: "[文本...]", showCategories: "布尔", showNumbers: "布尔", title: "文本" } } },
  { id: "chem:reaction", render: renderReaction, samples: reactionSamples, guide: { description: "反应能量图：放热 exothermic 或吸热 endothermic", fields: { type: "exothermic|endothermic", reactants: "[文本...]", products: "[文本...]", showCatalyst: "布尔", catalyst: "文本", energyValues: "{reactant, product, activation}，数值或带单位的文本（如 80、\"80 kJ\"、\"-92.4 kJ/mol\"）；activation 可省略" } } },
] as const satisfies readonly DiagramKindDescriptor[];

export type ChemKind = (typeof CHEM_KIND_LIST)[number]["id"];

export function registerChemRenderers(): ChemKind[] {
  return registerGroup(CHEM_KIND_LIST);
}

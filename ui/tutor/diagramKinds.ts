// The diagram kinds the drawing tool offers the model: what each draws and
// the config fields its renderer reads, with the shape of each value. A
// value like "a|b|c" lists the choices; "数" is a number, "布尔" a flag,
// "文本" a text; "[{x, y}]" is a list of objects with those members.
import { BIO_KINDS, CHEM_KINDS, DIAGRAM_KINDS, IMAGE_KINDS, PHYSICS_KINDS } from "../draw/engine";

type DiagramKind =
  | (typeof PHYSICS_KINDS)[number]
  | (typeof CHEM_KINDS)[number]
  | (typeof BIO_KINDS)[number]
  | (typeof DIAGRAM_KINDS)[number]
  | (typeof IMAGE_KINDS)[number];

export interface DiagramKindGuide {
  description: string;
  fields: Record<string, string>;
}

export const DIAGRAM_KIND_GUIDES: Record<DiagramKind, DiagramKindGuide> = {
  "physics:force": { description: "受力分析图：斜面、水平面、滑轮、连接体、弹簧、单摆上的物体与力的箭头", fields: { scene: "inclined_plane|horizontal|pulley|connected|spring|pendulum", angle: "数", showComponents: "布尔", objects: "[{id, type, position, mass}]", forces: "[{type, magnitude, direction, targetId, label}]" } },
  "physics:motion": { description: "运动图像：由直线段组成的 v-t、s-t、a-t 图", fields: { graphType: "vt|st|at", showArea: "布尔", showIntersections: "布尔", xLabel: "文本", yLabel: "文本", segments: "[{tRange, vRange, sRange, label, lineStyle}]" } },
  "physics:circuit": { description: "电路图：串联、并联、混联", fields: { topology: "series|parallel|mixed", components: "[{id, type, value, grid}]", showDirection: "布尔", wires: "[{from, to, path}]" } },
  "physics:optics": { description: "光路图：反射、折射、凸/凹透镜、凸/凹面镜成像", fields: { scene: "reflection|refraction|convex_lens|concave_lens|convex_mirror|concave_mirror", lensFocalLength: "数", objectPosition: "数", objectHeight: "数", showImage: "布尔", showRays: "数" } },
  "physics:wave": { description: "波动图：行波、驻波、波的干涉", fields: { scene: "traveling|standing|interference", amplitude: "数", wavelength: "数", periods: "数", labels: "布尔", showNodes: "布尔", showAntinodes: "布尔", showSuperposition: "布尔" } },
  "physics:thermo": { description: "热学图：P-V 过程、物态变化曲线、热传递", fields: { scene: "pv_diagram|phase_change|heat_transfer", processes: "[{type, points, lineStyle, label}]", phases: "[{name, tempRange, style}]", xLabel: "文本", yLabel: "文本", title: "文本" } },
  "physics:em": { description: "电磁图：磁感线、通电螺线管、右手定则、洛伦兹力、电磁感应", fields: { scene: "magnetic_field|solenoid|right_hand_rule|lorentz_force|electromagnetic_induction", fieldLines: "[{center, radius, density, direction, shape}]", solenoid: "{position, length, radius, turns, currentDirection, showPoles}", conductor: "{type, length, currentDirection}", magneticField: "{direction, strength}", labels: "布尔" } },
  "physics:kinematics": { description: "运动学：平抛/斜抛（默认）、圆周运动 circular、简谐运动 shm", fields: { initialVelocity: "数", angle: "数", height: "数", showTrajectory: "布尔", showVectors: "布尔", labels: "布尔", scene: "projectile|circular|shm", radius: "数", angularVelocity: "数", amplitude: "数", period: "数" } },
  "physics:field": { description: "场：电场线、等势面、匀强场", fields: { scene: "electric|equipotential|magnetic", charges: "[{position, magnitude, sign}]", density: "数", showDirection: "布尔", labels: "布尔", fieldStrength: "数" } },
  "physics:atom": { description: "原子物理：玻尔模型、衰变", fields: { scene: "bohr|decay", element: "文本", atomicNumber: "数", massNumber: "数", orbits: "数", decayType: "文本", showLabels: "布尔" } },
  "physics:experiment": { description: "物理实验：打点计时器、牛顿第二定律、自由落体装置", fields: { scene: "timer|newton|gravity", labels: "布尔", measurements: "[{name, value, unit}]" } },
  "chem:molecule": { description: "分子结构：路易斯式（孤对电子画在没有键的方向）、球棍模型、比例模型", fields: { style: "lewis|ballstick|spacefill", atoms: "[{element, position}]，position 为 [x, y] 像素坐标，全部给出时按坐标摆放", bonds: "[{from, to, order}]，from/to 为 atoms 的序号（从 0 起），order 为键级", showLonePairs: "布尔", labels: "布尔" } },
  "chem:formula": { description: "化学方程式（含配平检查：逐个元素清点两边原子数，离子方程式还核对电荷；只有真正配平才显示 √ 已配平，否则显示 × 未配平并列出不等的元素）", fields: { reactants: "[{formula, label}]，formula 如 2H_2、SO_4^{2-}、CuSO_4·5H_2O，开头数字为系数；label 为状态如 g、aq、s", products: "[{formula}]", conditions: "文本，写在箭头上方", catalyst: "文本，写在箭头下方", balanced: "布尔，给出时显示配平检查结果（结果按原子数计算，不照抄此值）" } },
  "chem:structure": { description: "碳骨架（锯齿形主链，每个碳四个键，H 数 = 4 − 键数）、苯环、烷烃的碳链同分异构体；标题分子式按画出的结构计算", fields: { type: "skeleton|isomer|benzene", carbonChain: "数，主链碳原子数（isomer 为烷烃碳数 3–10）", branches: "[{position, group}]，position 为主链第几个碳（从 1 起），group 如 CH_3、OH、Cl、COOH，=O 表示双键氧", showHydrogens: "布尔", formula: "文本，仅苯环标题使用；骨架与同分异构体的分子式按结构计算" } },
  "chem:crystal": { description: "晶胞球棍模型（斜视图，每个粒子都看得见）：NaCl（14 个 Cl⁻、13 个 Na⁺）、CsCl（体心 Cs⁺）、金刚石、石墨（两层六元环层）、简单立方金属", fields: { type: "nacl|cscl|diamond|graphite|metal", unitCellOnly: "布尔，是则只画一个晶胞，否则画更大的一块", showBonds: "布尔", showLabels: "布尔，在球上标出离子或原子符号" } },
  "chem:apparatus": { description: "实验仪器与液体分层", fields: { type: "tube|distillation|filtration|titration", substances: "[{name, color, level}]", labels: "[文本...]", showFlow: "布尔" } },
  "chem:periodic": { description: "元素周期表主族片段", fields: { highlight: "[文本...]", showCategories: "布尔", showNumbers: "布尔", title: "文本" } },
  "chem:reaction": { description: "反应能量图：放热 exothermic 或吸热 endothermic", fields: { type: "exothermic|endothermic", reactants: "[文本...]", products: "[文本...]", showCatalyst: "布尔", catalyst: "文本", energyValues: "{reactant, product, activation}，数值或带单位的文本（如 80、\"80 kJ\"、\"-92.4 kJ/mol\"）；activation 可省略" } },
  "bio:cell": { description: "动物细胞、植物细胞、有丝分裂、减数分裂（分裂图以 2n = 4 示意：有丝分裂各期都是 4 条，减Ⅰ后每个细胞 2 条；后期起姐妹染色单体分开画成单线）", fields: { type: "animal|plant|mitosis|meiosis", labels: "布尔", showOrganelles: "布尔", stage: "文本，有丝分裂 prophase、metaphase、anaphase、telophase；减数分裂 prophase1、metaphase1、anaphase1、metaphase2、anaphase2；all 或省略画全部" } },
  "bio:genetics": { description: "遗传：棋盘格（Punnett，给出基因型比和表型比，如 YyRr × YyRr 的 9:3:3:1）、系谱图（嫁入/娶入的配偶与其伴侣画在同一代）", fields: { type: "punnett|pedigree", squareSize: "数，2 为一对基因，4 为两对基因", parentGenotypes: "[文本...]，两个亲本的基因型，如 [\"YyRr\", \"YyRr\"]；亲本₁ 的配子在左列，亲本₂ 的配子在上行", showLabels: "布尔", generations: "[{id, genotype, parents}]，genotype 前可加 男/女 或 M:/F:，parents 为父母的 id" } },
  "bio:molecular": { description: "DNA 双螺旋（两条链反向平行，标出 5′/3′ 端）、转录、翻译（读到终止密码子为止，终止密码子不编码氨基酸）", fields: { type: "dna|transcription|translation", sequence: "文本，碱基序列，如 ATGCGA 或 AUGGGC", highlightRegion: "[数, 数]，要高亮的碱基（dna）或密码子（translation）序号范围", showLabels: "布尔" } },
  "bio:ecology": { description: "食物链、食物网、能量金字塔、物质循环（碳循环画大气 CO₂、植物、动物、分解者，箭头旁注明光合作用、呼吸作用、摄食、分解作用）", fields: { type: "foodchain|foodweb|pyramid|cycle", cycle: "carbon、nitrogen 或 water", organisms: "[{name, role, level}]", flows: "[{from, to, label}]", labels: "布尔" } },
  "bio:anatomy": { description: "人体系统：循环（含体循环与肺循环）、呼吸、消化；均为正面观，身体左侧在观看者右侧（左肺、胃在右，肝脏在左）", fields: { system: "circulatory|respiratory|digestive", showLabels: "布尔", highlight: "[文本...]，要用黄色圈出的器官名称，如 心脏、左肺、胃" } },
  "bio:experiment": { description: "生物实验：显微镜视野（洋葱等植物表皮画成长方形细胞）、生化检测试管（试管里画试剂本身的颜色，如碘液棕黄、斐林试剂蓝色）", fields: { type: "microscopy|tubes", specimen: "文本，标本名称", magnification: "数，放大倍数", reagents: "[文本...]，试剂名称，如 碘液、斐林试剂、双缩脲试剂、苏丹Ⅲ染液", observations: "[文本...]，观察记录", labels: "布尔" } },
  "diagram:flowchart": { description: "流程图（节点 type 为 start、end、process、decision、io；循环的回边自动画成侧边返回箭头，图太大时整体缩小以放进画布）", fields: { orientation: "vertical|horizontal", nodes: "[{id, text, type}]", edges: "[{from, to, label}]，from/to 为节点 id，label 如 是/否" } },
  "diagram:mindmap": { description: "思维导图（分支多或层级深时整体缩小以放进画布）", fields: { center: "文本", color: "文本", orientation: "radial|left|right", branches: "[{text, children}]" } },
  "diagram:concept": { description: "概念图（两个概念间方向相反的两条关系并排画出；图大时整体缩小）", fields: { layout: "hierarchical|radial|circle", nodes: "[{id, text}]", relations: "[{from, to, label}]" } },
  "diagram:table": { description: "表格", fields: { title: "文本", showBorders: "布尔", header: "[文本...]", rows: "[{cells}]" } },
  "diagram:timeline": { description: "时间轴", fields: { title: "文本", orientation: "horizontal|vertical", events: "[{date, label, description}]" } },
  "diagram:orgchart": { description: "组织结构图（过宽或过深时整体缩小以放进画布）", fields: { title: "文本", nodes: "[{id, title, parent}]，parent 为上级的 id，最上级省略 parent" } },
  "diagram:compare": { description: "左右对比图", fields: { title: "文本", leftHeader: "文本", rightHeader: "文本", left: "[文本...]", right: "[文本...]" } },
  "diagram:venn": { description: "韦恩图（两个或三个集合，整体放在画布内）", fields: { title: "文本", showIntersection: "布尔", sets: "[{label, values, color}]" } },
  "diagram:numberline": { description: "数轴（点、区间与射线）", fields: { range: "[数, 数]", ticks: "数", tickLabels: "[{value, label}]", intervals: "[{start, end, inclusive, color, label}]，start 或 end 为 null（或省略）时画成射线，如 x > 1 为 {start: 1, end: null, inclusive: [false, false]}", points: "[{value, label, color}]" } },
  "image:illustration": { description: "示意插画：人物、场景、物体", fields: { type: "person|scene|object", style: "文本", subject: "文本", color: "文本", labels: "布尔" } },
  "image:diagram": { description: "带标注的示意图", fields: { title: "文本", background: "文本", annotations: "[{position, text, color, marker}]" } },
  "image:chart": { description: "统计图：柱状、折线、面积、雷达图（柱状、面积、雷达图的数值轴从 0 开始；折线图按数据范围取轴，点与点之间连直线）", fields: { type: "bar|line|area|radar", title: "文本", xLabel: "文本", yLabel: "文本", categories: "[文本...]", series: "[{name, values, color}]，values 为与 categories 一一对应的数", startAtZero: "布尔，可省略：数值轴是否从 0 开始（柱状、面积、雷达默认是，折线默认否）" } },
  "image:icon": { description: "图标", fields: { type: "文本", size: "数", color: "文本", count: "数" } },
};

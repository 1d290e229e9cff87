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
  "physics:force": { description: "受力分析图：斜面、水平面、滑轮、连接体、弹簧、单摆上的物体与力的箭头；位置为像素（y 向下），力的 direction 为 [dx, dy]（y 向上），箭头长 10 px/单位", fields: { scene: "inclined_plane|horizontal|pulley|connected|spring|pendulum", angle: "数（斜面倾角，度）", showComponents: "布尔（画出水平、竖直分力）", objects: "[{id, type: block|ball|cart, position: [x, y], mass}]（滑轮：各物体挂在滑轮两侧）", forces: "[{type: gravity|normal|friction|tension|applied|spring|custom, magnitude, direction: [dx, dy], targetId, label}]" } },
  "physics:motion": { description: "运动图像：由直线段组成的 v-t、s-t、a-t 图；每段按图像类型标出运动性质（s-t 斜率即速度：静止/匀速直线运动/反向匀速；v-t 看 |v| 增减：匀加速/匀减速/反向匀加速…；a-t 看 a 的值），纵轴带刻度", fields: { graphType: "vt|st|at", showArea: "布尔（v-t 图下的面积即位移）", showIntersections: "布尔（标出各段端点坐标）", xLabel: "文本（如 t/s）", yLabel: "文本（如 v/(m·s⁻¹)）", segments: "[{tRange: [t0, t1], vRange: [v0, v1]（v-t 与 a-t 的纵值）, sRange: [s0, s1]（s-t 的纵值）, label, lineStyle: solid|dashed|dotted}]" } },
  "physics:circuit": { description: "电路图：串联（自动排成回路）、并联、混联（元件放在网格上，导线沿网格绕开元件走线）。导线按电流方向写：from 元件的右端接到 to 元件的左端；电池右端为正极，电流从正极流出。并联示例：电池 E[1,0]→开关 S[1,1]→灯 L1[0,2] 与 L2[2,2]，再写 L1→E、L2→E 回到电池", fields: { topology: "series|parallel|mixed", components: "[{id, type: battery|resistor|lamp|switch|capacitor|ammeter|voltmeter|inductor|diode|fuse|transformer|rheostat|sensor|motor, value, grid: [行, 列]}]", showDirection: "布尔（标出电流方向，并联与混联）", wires: "[{from, to}]（电流从 from 流向 to）" } },
  "physics:optics": { description: "光路图：平面镜反射、折射（按折射定律 n₁sinθ₁ = n₂sinθ₂ 画出折射光；光从光密介质射向光疏介质且入射角大于临界角时画全反射）、凸/凹透镜、凸/凹面镜成像（按 1/u + 1/v = 1/f 求像）。临界角示例：scene refraction, n1 1.5, n2 1, incidentAngle 50", fields: { scene: "reflection|refraction|convex_lens|concave_lens|convex_mirror|concave_mirror", incidentAngle: "数（入射角，光线与法线的夹角，度；反射默认 35，折射默认 50）", n1: "数（入射光所在介质 1 的折射率，默认 1）", n2: "数（介质 2 的折射率，默认 1.5）", medium1: "文本（介质 1 名称，如 空气）", medium2: "文本（介质 2 名称，如 玻璃）", lensFocalLength: "数（焦距，单位）", objectPosition: "数（物距，单位）", objectHeight: "数（物高，单位）", showImage: "布尔", showRays: "数（画几条特殊光线，0 到 3）" } },
  "physics:wave": { description: "波动图：行波（标出波长 λ 与振幅 A）、驻波（波节、波腹）、两列波的干涉叠加", fields: { scene: "traveling|standing|interference", amplitude: "数（振幅，单位）", wavelength: "数（波长，单位，大于 0）", periods: "数（画出几个波长）", labels: "布尔", showNodes: "布尔", showAntinodes: "布尔", showSuperposition: "布尔" } },
  "physics:thermo": { description: "热学图：P-V 过程（坐标从原点 P=0、V=0 起，带刻度；等温线按 PV = C、绝热线按 PV^γ = C 过第一个点画出）、物态变化（加热）曲线（标出熔点、沸点温度）、热传递", fields: { scene: "pv_diagram|phase_change|heat_transfer", processes: "[{type: isothermal|adiabatic|isobaric|isochoric, points: [[P, V], …], lineStyle: solid|dashed|dotted, label}]", phases: "[{name: 固|液|气, tempRange: [起始温度, 终止温度]（°C，相邻两段的交界温度为熔点或沸点）, style}]", xLabel: "文本", yLabel: "文本", title: "文本" } },
  "physics:em": { description: "电磁图：磁感线、通电螺线管（线圈正面画出电流方向，按右手螺旋定则定 N、S 极）、通电导线在磁场中受安培力（左手定则）、洛伦兹力、电磁感应（导体切割磁感线，右手定则定感应电流方向）", fields: { scene: "magnetic_field|solenoid|right_hand_rule|lorentz_force|electromagnetic_induction", fieldLines: "[{center: [x, y], radius, density, direction: clockwise|counterclockwise, shape: circle|arc|ellipse}]", solenoid: "{position: [x, y], length, radius, turns, currentDirection: left_to_right|right_to_left（left_to_right 时右端为 N 极）, showPoles}", conductor: "{type: rod|wire|frame, length, currentDirection: up|down|left|right（导体沿电流方向放置）, velocity: up|down|left|right（电磁感应中导体的运动方向，默认垂直于导体）}", magneticField: "{direction: into_page|out_of_page|[dx, dy], strength}", labels: "布尔" } },
  "physics:kinematics": { description: "运动学：平抛/斜抛（默认，g = 9.8 m/s²，算出射高与射程）、匀速圆周运动 circular、简谐运动 shm", fields: { initialVelocity: "数（m/s）", angle: "数（抛射角，度；0 为平抛）", height: "数（抛出点高度，m）", showTrajectory: "布尔", showVectors: "布尔", labels: "布尔", scene: "projectile|circular|shm", radius: "数（m）", angularVelocity: "数（rad/s）", amplitude: "数（振幅，m）", period: "数（周期，s）" } },
  "physics:field": { description: "场：电场线（从正电荷出发、终止于负电荷或延伸到远处）、等势线（由各电荷电势之和画出的等值线，互不相交）、匀强磁场。电偶极子示例：charges 为 +1 在 [-2, 0] 与 -1 在 [2, 0]", fields: { scene: "electric|equipotential|magnetic", charges: "[{position: [x, y]（以 50 px 为单位，相对画布中心）, magnitude, sign: positive|negative（也可写 + 或 -）}]", density: "数（每个正电荷的电场线条数，或等势线层数）", showDirection: "布尔", labels: "布尔", fieldStrength: "数" } },
  "physics:atom": { description: "原子物理：玻尔模型（按基态电子排布分层，如 K 为 2-8-8-1；中子、质子、电子分色并在图例中计数）、衰变（α、β、γ，标出子核，如 U-238 经 α 衰变成 Th-234）", fields: { scene: "bohr|decay", element: "文本（元素符号或中文名，如 Na 或 钠）", atomicNumber: "数（Z，可省略）", massNumber: "数（A，可省略，默认为最常见的同位素）", orbits: "数（画出的电子层数，可省略）", decayType: "alpha|beta|gamma", showLabels: "布尔" } },
  "physics:experiment": { description: "物理实验：打点计时器纸带、牛顿第二定律（细线与桌面平行跨过滑轮）、自由落体（相等时间间隔的位置，间距之比 1:3:5），可附测量数据", fields: { scene: "timer|newton|gravity", labels: "布尔", measurements: "[{name, value, unit}]" } },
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

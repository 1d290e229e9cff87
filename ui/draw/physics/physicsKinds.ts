// The physics kinds, in the order in which they register: each kind's
// renderer, the sample configs beside it and what the tutor is told about it
// (what it draws and the config fields its renderer reads, with the shape of
// each value: "a|b|c" lists the choices, "数" is a number, "布尔" a flag,
// "文本" a text, "[{x, y}]" a list of objects with those members).
import { registerGroup } from "../engine/core";
import type { DiagramKindDescriptor } from "../engine/core";
import { renderAtom } from "./atom";
import { renderCircuit } from "./circuit";
import { renderEm } from "./em";
import { renderExperiment } from "./experiment";
import { renderField } from "./field";
import { renderForce } from "./force";
import { renderKinematics } from "./kinematics";
import { renderMotion } from "./motion";
import { renderOptics } from "./optics";
import { renderThermo } from "./thermo";
import { renderWave } from "./wave";
import atomSamples from "./atom.samples.json";
import circuitSamples from "./circuit.samples.json";
import emSamples from "./em.samples.json";
import experimentSamples from "./experiment.samples.json";
import fieldSamples from "./field.samples.json";
import forceSamples from "./force.samples.json";
import kinematicsSamples from "./kinematics.samples.json";
import motionSamples from "./motion.samples.json";
import opticsSamples from "./optics.samples.json";
import thermoSamples from "./thermo.samples.json";
import waveSamples from "./wave.samples.json";

export const PHYSICS_KIND_LIST = [
  { id: "physics:force", render: renderForce, samples: forceSamples, guide: { description: "受力分析图：斜面、水平面、滑轮、连接体、弹簧、单摆上的物体与力的箭头；位置为像素（y 向下），力的 direction 为 [dx, dy]（y 向上），箭头长 10 px/单位", fields: { scene: "inclined_plane|horizontal|pulley|connected|spring|pendulum", angle: "数（斜面倾角，度）", showComponents: "布尔（画出水平、竖直分力）", objects: "[{id, type: block|ball|cart, position: [x, y], mass}]（滑轮：各物体挂在滑轮两侧）", forces: "[{type: gravity|normal|friction|tension|applied|spring|custom, magnitude, direction: [dx, dy], targetId, label}]" } } },
  { id: "physics:motion", render: renderMotion, samples: motionSamples, guide: { description: "运动图像：由直线段组成的 v-t、s-t、a-t 图；每段按图像类型标出运动性质（s-t 斜率即速度：静止/匀速直线运动/反向匀速；v-t 看 |v| 增减：匀加速/匀减速/反向匀加速…；a-t 看 a 的值），纵轴带刻度", fields: { graphType: "vt|st|at", showArea: "布尔（v-t 图下的面积即位移）", showIntersections: "布尔（标出各段端点坐标）", xLabel: "文本（如 t/s）", yLabel: "文本（如 v/(m·s⁻¹)）", segments: "[{tRange: [t0, t1], vRange: [v0, v1]（v-t 与 a-t 的纵值）, sRange: [s0, s1]（s-t 的纵值）, label, lineStyle: solid|dashed|dotted}]" } } },
  { id: "physics:circuit", render: renderCircuit, samples: circuitSamples, guide: { description: "电路图：串联（自动排成回路）、并联、混联（元件放在网格上，导线沿网格绕开元件走线）。导线按电流方向写：from 元件的右端接到 to 元件的左端；电池右端为正极，电流从正极流出。并联示例：电池 E[1,0]→开关 S[1,1]→灯 L1[0,2] 与 L2[2,2]，再写 L1→E、L2→E 回到电池", fields: { topology: "series|parallel|mixed", components: "[{id, type: battery|resistor|lamp|switch|capacitor|ammeter|voltmeter|inductor|diode|fuse|transformer|rheostat|sensor|motor, value, grid: [行, 列]}]", showDirection: "布尔（标出电流方向，并联与混联）", wires: "[{from, to}]（电流从 from 流向 to）" } } },
  { id: "physics:optics", render: renderOptics, samples: opticsSamples, guide: { description: "光路图：平面镜反射、折射（按折射定律 n₁sinθ₁ = n₂sinθ₂ 画出折射光；光从光密介质射向光疏介质且入射角大于临界角时画全反射）、凸/凹透镜、凸/凹面镜成像（按 1/u + 1/v = 1/f 求像）。临界角示例：scene refraction, n1 1.5, n2 1, incidentAngle 50", fields: { scene: "reflection|refraction|convex_lens|concave_lens|convex_mirror|concave_mirror", incidentAngle: "数（入射角，光线与法线的夹角，度；反射默认 35，折射默认 50）", n1: "数（入射光所在介质 1 的折射率，默认 1）", n2: "数（介质 2 的折射率，默认 1.5）", medium1: "文本（介质 1 名称，如 空气）", medium2: "文本（介质 2 名称，如 玻璃）", lensFocalLength: "数（焦距，单位）", objectPosition: "数（物距，单位）", objectHeight: "数（物高，单位）", showImage: "布尔", showRays: "数（画几条特殊光线，0 到 3）" } } },
  { id: "physics:wave", render: renderWave, samples: waveSamples, guide: { description: "波动图：行波（标出波长 λ 与振幅 A）、驻波（波节、波腹）、两列波的干涉叠加", fields: { scene: "traveling|standing|interference", amplitude: "数（振幅，单位）", wavelength: "数（波长，单位，大于 0）", periods: "数（画出几个波长）", labels: "布尔", showNodes: "布尔", showAntinodes: "布尔", showSuperposition: "布尔" } } },
  { id: "physics:thermo", render: renderThermo, samples: thermoSamples, guide: { description: "热学图：P-V 过程（坐标从原点 P=0、V=0 起，带刻度；等温线按 PV = C、绝热线按 PV^γ = C 过第一个点画出）、物态变化（加热）曲线（标出熔点、沸点温度）、热传递", fields: { scene: "pv_diagram|phase_change|heat_transfer", processes: "[{type: isothermal|adiabatic|isobaric|isochoric, points: [[P, V], …], lineStyle: solid|dashed|dotted, label}]", phases: "[{name: 固|液|气, tempRange: [起始温度, 终止温度]（°C，相邻两段的交界温度为熔点或沸点）, style}]", xLabel: "文本", yLabel: "文本", title: "文本" } } },
  { id: "physics:em", render: renderEm, samples: emSamples, guide: { description: "电磁图：磁感线、通电螺线管（线圈正面画出电流方向，按右手螺旋定则定 N、S 极）、通电导线在磁场中受安培力（左手定则）、洛伦兹力、电磁感应（导体切割磁感线，右手定则定感应电流方向）", fields: { scene: "magnetic_field|solenoid|right_hand_rule|lorentz_force|electromagnetic_induction", fieldLines: "[{center: [x, y], radius, density, direction: clockwise|counterclockwise, shape: circle|arc|ellipse}]", solenoid: "{position: [x, y], length, radius, turns, currentDirection: left_to_right|right_to_left（left_to_right 时右端为 N 极）, showPoles}", conductor: "{type: rod|wire|frame, length, currentDirection: up|down|left|right（导体沿电流方向放置）, velocity: up|down|left|right（电磁感应中导体的运动方向，默认垂直于导体）}", magneticField: "{direction: into_page|out_of_page|[dx, dy], strength}", labels: "布尔" } } },
  { id: "physics:kinematics", render: renderKinematics, samples: kinematicsSamples, guide: { description: "运动学：平抛/斜抛（默认，g = 9.8 m/s²，算出射高与射程）、匀速圆周运动 circular、简谐运动 shm", fields: { initialVelocity: "数（m/s）", angle: "数（抛射角，度；0 为平抛）", height: "数（抛出点高度，m）", showTrajectory: "布尔", showVectors: "布尔", labels: "布尔", scene: "projectile|circular|shm", radius: "数（m）", angularVelocity: "数（rad/s）", amplitude: "数（振幅，m）", period: "数（周期，s）" } } },
  { id: "physics:field", render: renderField, samples: fieldSamples, guide: { description: "场：电场线（从正电荷出发、终止于负电荷或延伸到远处）、等势线（由各电荷电势之和画出的等值线，互不相交）、匀强磁场。电偶极子示例：charges 为 +1 在 [-2, 0] 与 -1 在 [2, 0]", fields: { scene: "electric|equipotential|magnetic", charges: "[{position: [x, y]（以 50 px 为单位，相对画布中心）, magnitude, sign: positive|negative（也可写 + 或 -）}]", density: "数（每个正电荷的电场线条数，或等势线层数）", showDirection: "布尔", labels: "布尔", fieldStrength: "数" } } },
  { id: "physics:atom", render: renderAtom, samples: atomSamples, guide: { description: "原子物理：玻尔模型（按基态电子排布分层，如 K 为 2-8-8-1；中子、质子、电子分色并在图例中计数）、衰变（α、β、γ，标出子核，如 U-238 经 α 衰变成 Th-234）", fields: { scene: "bohr|decay", element: "文本（元素符号或中文名，如 Na 或 钠）", atomicNumber: "数（Z，可省略）", massNumber: "数（A，可省略，默认为最常见的同位素）", orbits: "数（画出的电子层数，可省略）", decayType: "alpha|beta|gamma", showLabels: "布尔" } } },
  { id: "physics:experiment", render: renderExperiment, samples: experimentSamples, guide: { description: "物理实验：打点计时器纸带、牛顿第二定律（细线与桌面平行跨过滑轮）、自由落体（相等时间间隔的位置，间距之比 1:3:5），可附测量数据", fields: { scene: "timer|newton|gravity", labels: "布尔", measurements: "[{name, value, unit}]" } } },
] as const satisfies readonly DiagramKindDescriptor[];

export type PhysicsKind = (typeof PHYSICS_KIND_LIST)[number]["id"];

export function registerPhysicsRenderers(): PhysicsKind[] {
  return registerGroup(PHYSICS_KIND_LIST);
}

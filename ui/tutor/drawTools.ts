// The two drawing tools. The model describes the drawing in the arguments;
// the tool checks them and answers the drawing result that the chat turns
// into a drawing tab. Both change the stored drawings, so neither is
// read-only: the student is asked first.
import type { JsonSchema, ToolArgs, ToolDefinition } from "../ai";
import { ALL_KINDS, getRenderer } from "../draw/engine";
import { isRecord, oneOf, optionalText } from "./toolArgs";

const ACTIONS = ["draw", "update", "clear"] as const;
const STYLE_TYPES = ["setColor", "setLineStyle", "setCaption", "showLabel", "setFixed", "setFilling"] as const;

const ACTION_SCHEMA = {
  type: "string",
  enum: ACTIONS,
  description: "draw：新建一个图形标签；update：修改本次对话当前的图形；clear：关闭本次对话当前的图形",
};

const TITLE_SCHEMA = { type: "string", description: "图形标题，显示在图形卡片和标签上" };

const MATH_DRAW_SCHEMA: JsonSchema = {
  type: "object",
  properties: {
    action: ACTION_SCHEMA,
    title: TITLE_SCHEMA,
    commands: {
      type: "array",
      items: { type: "string" },
      description: "GeoGebra 命令，按顺序执行，例如 \"f(x)=x^2-2x\"、\"A=(1,-1)\"、\"Tangent(A,f)\"；update 时只写新增的命令",
    },
    styleOps: {
      type: "array",
      description: "可选的样式操作，在命令之后执行",
      items: {
        type: "object",
        properties: {
          type: { type: "string", enum: STYLE_TYPES },
          name: { type: "string", description: "GeoGebra 对象名" },
          args: {
            type: "array",
            description: "setColor: [红, 绿, 蓝]（0-255）；setLineStyle: [线型 0-4]；setCaption: [标题]；showLabel/setFixed: [true/false]；setFilling: [0-1]",
          },
        },
        required: ["type", "name", "args"],
      },
    },
    appType: { type: "string", enum: ["graphing", "3d"], description: "graphing：平面图形（默认）；3d：立体图形" },
  },
  required: ["action"],
};

const KIND_IDS = ALL_KINDS.map((kind) => kind.id);

function kindLines(): string {
  return ALL_KINDS.map(({ id, guide }) => {
    const fields = Object.entries(guide.fields).map(([name, shape]) => `${name}: ${shape}`);
    return `${id}（${guide.description}）：${fields.join("；")}`;
  }).join("\n");
}

const OMNIDRAW_SCHEMA: JsonSchema = {
  type: "object",
  properties: {
    action: ACTION_SCHEMA,
    title: TITLE_SCHEMA,
    diagram: {
      type: "object",
      description: "draw 和 update 时必填：要画的图",
      properties: {
        kind: { type: "string", enum: KIND_IDS, description: "图形类型" },
        config: {
          type: "object",
          description:
            "该类型读取的配置字段（a|b 表示取值之一，数 = 数字，布尔 = true/false，[{x, y}] = 含这些成员的对象列表；坐标写作 [x, y]）：\n" +
            kindLines(),
        },
      },
      required: ["kind", "config"],
    },
  },
  required: ["action"],
};

function commandList(args: ToolArgs): string[] {
  const { commands } = args;
  if (!Array.isArray(commands) || commands.length === 0 || !commands.every((c) => typeof c === "string" && c.trim() !== "")) {
    throw new Error("参数 commands 必须是非空的 GeoGebra 命令文本列表");
  }
  return commands.map((c: string) => c.trim());
}

function styleOps(args: ToolArgs): unknown[] {
  const { styleOps: ops } = args;
  if (ops === undefined || ops === null) return [];
  if (!Array.isArray(ops)) throw new Error("参数 styleOps 必须是列表");
  return ops.filter((op) => isRecord(op) && typeof op.type === "string" && typeof op.name === "string" && Array.isArray(op.args));
}

async function mathDraw(args: ToolArgs): Promise<string> {
  const action = oneOf(args, "action", ACTIONS);
  if (action === "clear") return JSON.stringify({ action });
  const commands = commandList(args);
  const appType = args.appType === undefined ? undefined : oneOf(args, "appType", ["graphing", "3d"] as const);
  // Each command counts as one element of the drawing.
  const script = { settings: {}, elements: commands };
  return JSON.stringify({ action, title: optionalText(args, "title"), commands, styleOps: styleOps(args), script, appType });
}

function diagramOf(args: ToolArgs): { kind: string; config: Record<string, unknown> } {
  const { diagram } = args;
  if (!isRecord(diagram)) throw new Error("参数 diagram 必须是包含 kind 和 config 的对象");
  const { kind, config = {} } = diagram;
  if (typeof kind !== "string" || !KIND_IDS.includes(kind) || !getRenderer(kind)) {
    throw new Error(`未知的图形类型 ${JSON.stringify(kind)}，可用类型：${KIND_IDS.join("、")}`);
  }
  if (!isRecord(config)) throw new Error("参数 diagram.config 必须是对象");
  return { kind, config };
}

async function omniDraw(args: ToolArgs): Promise<string> {
  const action = oneOf(args, "action", ACTIONS);
  if (action === "clear") return JSON.stringify({ action });
  return JSON.stringify({ action, title: optionalText(args, "title"), diagram: diagramOf(args) });
}

export const mathDrawTool: ToolDefinition = {
  name: "math_draw",
  description: "用 GeoGebra 画数学图形（函数图像、几何作图、立体图形），图形显示在回答下方，学生可全屏查看。",
  schema: MATH_DRAW_SCHEMA,
  meta: { requiresApproval: true },
  readOnly: false,
  execute: mathDraw,
};

export const omnidrawDrawTool: ToolDefinition = {
  name: "omnidraw_draw",
  description: "画学科示意图：物理（受力、电路、光路、波、场等）、化学（分子、方程式、仪器等）、生物（细胞、遗传等）、流程图、思维导图、表格、统计图等，图形显示在回答下方，学生可全屏查看。",
  schema: OMNIDRAW_SCHEMA,
  meta: { requiresApproval: true },
  readOnly: false,
  execute: omniDraw,
};

// The tools that make study material with the active model (a study plan, an
// exercise set) and the one that grades an answer. The generators read the
// model and its key from the settings themselves; the tools never see the
// key.
import { GENERATION_CANCELLED, type ToolArgs, type ToolDefinition } from "../ai";
import { exerciseService, gradeAnswer, useExerciseStore, type Difficulty } from "../exercise";
import { DEMO_TASK_READ_ONLY, DEMO_TASKS, taskService, taskStore, type Task } from "../tasks";
import { oneOf, requiredText } from "./toolArgs";

const DIFFICULTIES: readonly Difficulty[] = ["easy", "medium", "hard"];
const QUESTION_TYPES = ["single", "multiple", "truefalse", "fill", "short"] as const;
const MAX_QUESTIONS = 20;

function taskNamed(title: string): Task {
  const { tasks } = taskStore.getState();
  const exact = tasks.filter((task) => task.title === title);
  const found = exact.length > 0 ? exact : tasks.filter((task) => task.title.toLowerCase().includes(title.toLowerCase()));
  if (found.length === 0) throw new Error(`没有名为「${title}」的任务，现有任务：${tasks.map((t) => t.title).join("、") || "无"}`);
  if (found.length > 1) throw new Error(`有多个任务与「${title}」相符，请说出完整名称：${found.map((t) => t.title).join("、")}`);
  return found[0];
}

async function generateTaskPlanning(args: ToolArgs, _context: unknown, signal?: AbortSignal): Promise<string> {
  const task = taskNamed(requiredText(args, "taskTitle"));
  if (DEMO_TASKS.some((demo) => demo.id === task.id)) throw new Error(DEMO_TASK_READ_ONLY);
  await taskService.generatePlanning(task.id, { signal });
  const planned = taskStore.getState().tasks.find((candidate) => candidate.id === task.id);
  if (planned?.planningStatus !== "ready") {
    throw new Error(`任务「${task.title}」的学习计划生成失败：${planned?.planningError ?? "请检查模型设置后重试"}`);
  }
  const phases = (await taskService.getPlans(task.id)).map(({ phaseType, title, description, estimatedDuration }) => ({
    phaseType,
    title,
    description,
    estimatedMinutes: estimatedDuration,
  }));
  return JSON.stringify({ task: task.title, saved: true, phases });
}

function questionCount(args: ToolArgs): number {
  const count = args.count ?? 5;
  if (typeof count !== "number" || !Number.isInteger(count) || count < 1 || count > MAX_QUESTIONS) {
    throw new Error(`参数 count 必须是 1 到 ${MAX_QUESTIONS} 的整数`);
  }
  return count;
}

async function generateExercise(args: ToolArgs, _context: unknown, signal?: AbortSignal): Promise<string> {
  const request = {
    subject: requiredText(args, "subject"),
    topic: requiredText(args, "topic"),
    difficulty: oneOf(args, "difficulty", DIFFICULTIES, "medium"),
    questionType: oneOf(args, "questionType", QUESTION_TYPES, "single"),
    count: questionCount(args),
  };
  const outcome = await exerciseService.tryGenerateExercise(request, { signal });
  if ("failure" in outcome) throw new Error(`练习题生成失败：${outcome.failure}`);
  const { exercise } = outcome;
  // A set that arrives after the student stopped the turn is not opened.
  if (signal?.aborted) throw new Error(`练习题生成失败：${GENERATION_CANCELLED}`);
  if (!useExerciseStore.getState().openExercise(exercise)) throw new Error("练习题生成失败：返回的题目无效（没有题目或题号重复）");
  return JSON.stringify({
    opened: "已在“练习”页面打开，学生可以去作答",
    title: exercise.title,
    ...(outcome.dropped > 0 ? { dropped: `另有 ${outcome.dropped} 题缺少选项或答案，无法作答，已去掉` } : {}),
    questions: exercise.questions.map(({ id, type, content }) => ({ id, type, content })),
  });
}

async function gradeOne(args: ToolArgs): Promise<string> {
  const type = oneOf(args, "type", QUESTION_TYPES);
  const options = Array.isArray(args.options) ? args.options : undefined;
  const result = gradeAnswer(type, args.answer, args.correctAnswer, args.explanation ?? "", options);
  return JSON.stringify(result);
}

export const generateTaskPlanningTool: ToolDefinition = {
  name: "generate_task_planning",
  description: "为学生的某个任务生成学习计划（预习、学习、练习、复习等阶段），保存到该任务并返回各阶段。",
  schema: {
    type: "object",
    properties: { taskTitle: { type: "string", description: "任务名称，与任务列表中的名称一致" } },
    required: ["taskTitle"],
  },
  meta: { requiresApproval: true },
  readOnly: false,
  execute: generateTaskPlanning,
};

export const generateExerciseTool: ToolDefinition = {
  name: "generate_exercise",
  description: "按学科、知识点、难度和题型生成一套练习题，并在“练习”页面打开供学生作答。",
  schema: {
    type: "object",
    properties: {
      subject: { type: "string", description: "学科，例如“数学”" },
      topic: { type: "string", description: "知识点，例如“一元二次方程”" },
      difficulty: { type: "string", enum: DIFFICULTIES, description: "难度：easy 简单、medium 中等（默认）、hard 困难" },
      questionType: {
        type: "string",
        enum: QUESTION_TYPES,
        description: "题型：single 单选（默认）、multiple 多选、truefalse 判断、fill 填空、short 简答",
      },
      count: { type: "integer", minimum: 1, maximum: MAX_QUESTIONS, description: "题目数量，默认 5" },
    },
    required: ["subject", "topic"],
  },
  meta: { requiresApproval: true },
  readOnly: false,
  execute: generateExercise,
};

export const gradeAnswerTool: ToolDefinition = {
  name: "grade_answer",
  description: "批改一道题：按题型比较学生答案与正确答案，返回是否正确、是否部分正确和解析。",
  schema: {
    type: "object",
    properties: {
      type: { type: "string", enum: QUESTION_TYPES, description: "题型" },
      answer: { description: "学生的答案：选择题写选项字母（多选为字母列表），判断题写 true/false，其余写文本" },
      correctAnswer: { description: "正确答案，写法同 answer" },
      explanation: { type: "string", description: "可选：题目解析" },
      options: { type: "array", items: { type: "string" }, description: "可选：选择题的选项文本，按 A、B、C… 的顺序" },
    },
    required: ["type", "answer", "correctAnswer"],
  },
  meta: { requiresApproval: true },
  readOnly: true,
  execute: gradeOne,
};

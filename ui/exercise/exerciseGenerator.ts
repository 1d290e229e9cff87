// Asks the active model for an exercise set: one JSON-mode request, not streamed.
import {
  completionFailureText,
  completionTimeLimit,
  GenerationStopped,
  KEY_UNREADABLE,
  NO_USABLE_MODEL,
  requestJsonList,
  stopGeneration as stop,
} from "../ai";
import { errorText } from "../bridge/errorText";
import { newId, nowIso } from "../data/conventions";
import { keyLetters, valueText } from "./grading";
import { CHOICE_TYPES, MANUAL_TYPES, OPTION_LETTERS } from "./questionTypes";
import { decodeKey, settingsStore } from "../settings";
import { DIFFICULTIES, type Difficulty, type Exercise, type Question } from "./types";

export interface ExerciseRequest {
  subject: string;
  topic: string;
  difficulty: Difficulty;
  questionType: string;
  count: number;
}

const LOG = "[exerciseService]";

/** The prompt of a request; the example reply holds the request's values as JSON strings. */
export function exercisePrompt({ subject, topic, difficulty, questionType, count }: ExerciseRequest): string {
  const s = (value: string) => JSON.stringify(value);
  return [
    "你是一位专业的出题专家。请根据以下要求生成练习题。",
    "",
    `学科：${subject}`,
    `知识点：${topic}`,
    `难度：${difficulty}`,
    `题型：${questionType}`,
    `题目数量：${count}`,
    "",
    "请以 JSON 格式输出，包含一个 questions 数组：",
    "{",
    '  "questions": [',
    "    {",
    '      "id": "q1",',
    `      "type": ${s(questionType)},`,
    `      "subject": ${s(subject)},`,
    `      "knowledgePoint": ${s(topic)},`,
    `      "difficulty": ${s(difficulty)},`,
    '      "content": "题干内容",',
    `      "options": [${["选项A", "选项B", "选项C", "选项D"].map(s).join(", ")}],`,
    '      "correctAnswer": "正确答案",',
    '      "explanation": "解析说明"',
    "    }",
    "  ]",
    "}",
    "",
    "直接输出 JSON，不要包裹在代码块中。",
  ].join("\n");
}

/** How long one generation may take, answer included. */
export const GENERATION_TIMEOUT_MS = 120_000;

/** The most questions a set keeps, whatever was asked. */
export const MAX_SET_QUESTIONS = 50;

/**
 * A set with the number of questions left out because they could not be
 * answered, or the sentence that tells the student why there is none.
 */
export type ExerciseGeneration = { exercise: Exercise; dropped: number } | { failure: string };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const filledText = (value: unknown, fallback: string): string =>
  (typeof value === "string" && value.trim() !== "") || typeof value === "number" ? String(value) : fallback;

/**
 * The model's questions made answerable: each needs an id of its own (it keys
 * the answers) and a knowledge point (it keys the weak points), so what the
 * model left out comes from the request, and repeated ids are numbered anew.
 */
function completeQuestions(items: readonly Record<string, unknown>[], request: ExerciseRequest): Question[] {
  const ids = items.map((item, index) => filledText(item.id, `q${index + 1}`));
  const unique = new Set(ids).size === ids.length;
  return items.map((item, index) => {
    const id = unique ? ids[index] : `q${index + 1}`;
    const subQuestions = Array.isArray(item.subQuestions)
      ? item.subQuestions.filter(isRecord).map((sub, subIndex) => ({ ...sub, id: filledText(sub.id, `${id}-${subIndex + 1}`) }))
      : undefined;
    return {
      ...item,
      id,
      type: filledText(item.type, request.questionType),
      subject: filledText(item.subject, request.subject),
      knowledgePoint: filledText(item.knowledgePoint, request.topic),
      difficulty: DIFFICULTIES.includes(item.difficulty as Difficulty) ? (item.difficulty as Difficulty) : request.difficulty,
      ...(subQuestions ? { subQuestions } : {}),
    } as Question;
  });
}

const TRUE_WORDS = ["对", "正确", "是", "true", "t", "yes", "√", "✓"];
const FALSE_WORDS = ["错", "错误", "否", "false", "f", "no", "×", "✗"];
const TRUE_FALSE_OPTIONS = ["对", "错"];
// "A. 甲 B. 乙", "A、甲\nB、乙", "(A) 甲 (B) 乙": the letters that begin each option.
const OPTION_LABEL = /(?:^|\s)[(（]?[A-F][.．、:：)）]\s*/g;

function optionText(option: unknown): string {
  if (isRecord(option)) return valueText(option.text ?? option.content ?? option.label ?? option.value ?? "").trim();
  return typeof option === "string" || typeof option === "number" ? String(option).trim() : "";
}

/** The options as a list of texts, from a list, one text with lettered options, or an object keyed by letter. */
function optionList(options: unknown): string[] {
  let list: unknown[] = [];
  if (Array.isArray(options)) list = options;
  else if (typeof options === "string") list = options.split(OPTION_LABEL);
  else if (isRecord(options)) list = Object.keys(options).sort().map((letter) => options[letter]);
  return list.map(optionText).filter((text) => text !== "").slice(0, OPTION_LETTERS.length);
}

function trueFalseKey(key: unknown): string | undefined {
  const word = valueText(key).trim().toLowerCase();
  if (TRUE_WORDS.includes(word)) return "对";
  if (FALSE_WORDS.includes(word)) return "错";
  return undefined;
}

// A choice question with its key among its options (the key may name an option by letter or by text).
function keyed(question: Question, options: string[], correctAnswer: Question["correctAnswer"]): Question | undefined {
  if (options.length < 2) return undefined;
  const shaped = { ...question, options, correctAnswer };
  const letters = keyLetters(shaped);
  const offered: readonly string[] = OPTION_LETTERS.slice(0, options.length);
  return letters.length > 0 && letters.every((letter) => offered.includes(letter)) ? shaped : undefined;
}

/**
 * The question made answerable, or nothing when it cannot be: a choice
 * question needs two options or more and a key among them (a true/false
 * question whose own options do not hold its key gets 对/错), any question
 * needs a stem, and one graded by a rule needs a key.
 */
function answerable(question: Question): Question | undefined {
  if (question.subQuestions && question.subQuestions.length > 0) return question;
  if (valueText(question.content).trim() === "") return undefined;
  if (!CHOICE_TYPES.includes(question.type)) {
    const keyless = valueText(question.correctAnswer).trim() === "";
    return keyless && !MANUAL_TYPES.includes(question.type) ? undefined : question;
  }
  const options = optionList(question.options);
  const own = keyed(question, options, question.correctAnswer);
  if (own || question.type !== "truefalse") return own;
  const key = trueFalseKey(question.correctAnswer);
  return key === undefined ? undefined : keyed(question, TRUE_FALSE_OPTIONS, key);
}

function readQuestions({ list, text }: { list: unknown[]; text: string }, request: ExerciseRequest): { questions: Question[]; dropped: number } {
  const items = list.filter(isRecord);
  if (items.length !== list.length) stop("模型返回的题目格式不对，无法作答，请重试", `${LOG} 题目不是对象:`, text.slice(0, 200));
  const wanted = Math.min(Math.max(1, Math.floor(request.count) || 1), MAX_SET_QUESTIONS);
  const usable = completeQuestions(items, request).flatMap((question) => answerable(question) ?? []);
  const dropped = Math.max(0, Math.min(items.length, wanted) - Math.min(usable.length, wanted));
  if (usable.length === 0) stop("模型返回的题目都无法作答（缺少选项、答案或题干），请重试", `${LOG} 没有可作答的题目:`, text.slice(0, 200));
  if (items.length > wanted) console.warn(`${LOG} 模型返回 ${items.length} 题，只保留前 ${wanted} 题`);
  return { questions: usable.slice(0, wanted), dropped };
}

/**
 * A new set from the active model, or why there is none (the reason is also
 * logged). Nothing is sent without a usable model, a readable key and a base
 * URL that may carry it; a request that does not answer in time is given up.
 */
export async function tryGenerateExercise(
  request: ExerciseRequest,
  { timeoutMs = GENERATION_TIMEOUT_MS, signal }: { timeoutMs?: number; signal?: AbortSignal } = {},
): Promise<ExerciseGeneration> {
  let apiKey = "";
  const limit = completionTimeLimit(timeoutMs, signal);
  try {
    const model = settingsStore.getState().getActiveModel();
    if (!model || !model.apiKeyEncoded) stop(NO_USABLE_MODEL, `${LOG} 未配置可用模型或 API Key`);
    try {
      apiKey = await decodeKey(model.apiKeyEncoded);
    } catch (error) {
      stop(KEY_UNREADABLE, `${LOG} 生成练习题失败:`, errorText(error));
    }
    const reply = await requestJsonList({
      baseUrl: model.baseUrl,
      apiKey,
      model: model.modelName,
      prompt: exercisePrompt(request),
      signal: limit.signal,
      field: "questions",
      log: LOG,
      notJson: "模型返回的练习题不是有效的 JSON，请重试",
      noList: "模型返回的内容里没有题目，请重试",
    });
    const { questions, dropped } = readQuestions(reply, request);
    return {
      dropped,
      exercise: {
        id: newId(),
        title: `${request.topic} 练习`,
        subject: request.subject,
        topic: request.topic,
        difficulty: request.difficulty,
        questionType: request.questionType,
        questions,
        createdAt: nowIso(),
      },
    };
  } catch (error) {
    if (error instanceof GenerationStopped) return { failure: error.message };
    // A runtime may quote a refused header value; the key never reaches the log.
    const message = errorText(error);
    console.warn(`${LOG} 生成练习题失败:`, apiKey ? message.split(apiKey).join("***") : message);
    return { failure: completionFailureText(error) };
  } finally {
    limit.clear();
  }
}

/** A new set from the active model, or nothing when there is none (the reason is logged). */
export async function generateExercise(request: ExerciseRequest): Promise<Exercise | undefined> {
  const outcome = await tryGenerateExercise(request);
  return "exercise" in outcome ? outcome.exercise : undefined;
}

// Asks the active model for an exercise set: one JSON-mode request, not streamed.
import { completionContent, postJsonCompletion, unwrapJsonReply, validateBaseUrl } from "../ai/index";
import { newId, nowIso } from "../data/conventions";
import { decodeKey, settingsStore } from "../settings/index";
import type { Difficulty, Exercise, Question } from "./types";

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

async function readQuestions(response: Response): Promise<Question[] | undefined> {
  const content = completionContent(await response.json());
  if (typeof content !== "string" || content === "") {
    console.warn(`${LOG} LLM 返回内容为空`);
    return undefined;
  }
  const text = unwrapJsonReply(content);
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    console.warn(`${LOG} JSON 解析失败:`, text.slice(0, 200));
    return undefined;
  }
  const questions = (parsed as { questions?: unknown } | null)?.questions;
  if (!Array.isArray(questions) || questions.length === 0) {
    console.warn(`${LOG} 返回数据缺少 questions 数组`);
    return undefined;
  }
  return questions as Question[];
}

/**
 * A new set from the active model, or nothing when there is no usable model
 * or the reply holds no questions (the reason is logged). A key that cannot
 * be decoded and a base URL that may not carry a key raise before anything
 * is sent, so that the caller can say why.
 */
export async function generateExercise(request: ExerciseRequest): Promise<Exercise | undefined> {
  const model = settingsStore.getState().getActiveModel();
  if (!model || !model.apiKeyEncoded) {
    console.warn(`${LOG} 未配置可用模型或 API Key`);
    return undefined;
  }
  const apiKey = await decodeKey(model.apiKeyEncoded);
  validateBaseUrl(model.baseUrl);
  try {
    const response = await postJsonCompletion({
      baseUrl: model.baseUrl,
      apiKey,
      model: model.modelName,
      prompt: exercisePrompt(request),
    });
    if (!response.ok) {
      const text = await response.text().catch(() => "");
      console.warn(`${LOG} LLM 请求失败:`, response.status, text);
      return undefined;
    }
    const questions = await readQuestions(response);
    if (!questions) return undefined;
    return {
      id: newId(),
      title: `${request.topic} 练习`,
      subject: request.subject,
      topic: request.topic,
      difficulty: request.difficulty,
      questionType: request.questionType,
      questions,
      createdAt: nowIso(),
    };
  } catch (error) {
    // A runtime may quote a refused header value; the key never reaches the log.
    const message = error instanceof Error ? error.message : String(error);
    console.warn(`${LOG} 生成练习题失败:`, apiKey ? message.split(apiKey).join("***") : message);
    return undefined;
  }
}

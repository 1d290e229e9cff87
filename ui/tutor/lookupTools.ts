// The tools that read the student's own records: the knowledge graph, the
// weak points and the notes. The first two load their store first when it
// has not been loaded yet (the knowledge graph loads only with its screen),
// so that they answer right after a fresh start; the notes are read from
// their table.
import type { ToolArgs, ToolContext, ToolDefinition } from "../ai";
import type { WeakPoint, WeakStatus } from "../exercise";
import { weakPointStore } from "../exercise";
import { knowledgeStore, type KnowledgeNode } from "../knowledge";
import { findNoteTexts } from "../notes";
import { optionalText, requiredText } from "./toolArgs";

const MAX_NODES = 20;
const MAX_NOTES = 10;
const MAX_NOTE_CHARS = 2000;

async function searchKnowledge(args: ToolArgs, context: ToolContext): Promise<string> {
  const query = requiredText(args, "query");
  const subject = optionalText(args, "subject");
  if (!knowledgeStore.getState().loaded) await knowledgeStore.getState().load();
  const nodes = (await context.db.searchKnowledge(query, subject)) as KnowledgeNode[];
  if (nodes.length === 0) return `知识库中没有与「${query}」相关的知识点。`;
  const found = nodes.slice(0, MAX_NODES).map(({ label, subject: nodeSubject, category, mastery, description }) => ({
    label,
    subject: nodeSubject,
    category,
    mastery,
    description,
  }));
  return JSON.stringify({ total: nodes.length, nodes: found });
}

const STATUS_ORDER: readonly WeakStatus[] = ["weak", "indirect-weak", "observed", "mastered"];

async function analyzeWeakpoints(_args: ToolArgs, context: ToolContext): Promise<string> {
  if (!weakPointStore.getState().loaded) await weakPointStore.getState().loadFromDB();
  const points = (await context.db.getWeakPoints()) as WeakPoint[];
  if (points.length === 0) return "还没有练习记录，暂无薄弱知识点。";
  const byStatus = STATUS_ORDER.map((status) => {
    const members = points.filter((point) => point.status === status);
    return {
      status,
      count: members.length,
      points: members.map(({ knowledgeNodeId, wrongCount, correctStreak, lastPracticed }) => ({
        knowledgePoint: knowledgeNodeId,
        wrongCount,
        correctStreak,
        lastPracticed,
      })),
    };
  }).filter((group) => group.count > 0);
  return JSON.stringify({ total: points.length, byStatus });
}

// The notes are read from the table, not from the notes' store, which holds
// no content.
async function summarizeNotes(args: ToolArgs): Promise<string> {
  const query = optionalText(args, "query");
  const { total, shown } = await findNoteTexts(query, MAX_NOTES);
  if (total === 0) return query === undefined ? "还没有笔记。" : `没有与「${query}」相关的笔记。`;
  const listed = shown.map(({ note, text }) => {
    const body = text.length > MAX_NOTE_CHARS ? `${text.slice(0, MAX_NOTE_CHARS)}…（已截断）` : text;
    return `## ${note.title}（${note.subject || "未分类"}，更新于 ${note.updatedAt}）\n${body}`;
  });
  const more = total > MAX_NOTES ? `\n\n（另有 ${total - MAX_NOTES} 篇笔记未列出）` : "";
  return `共 ${total} 篇笔记，请据此总结：\n\n${listed.join("\n\n")}${more}`;
}

export const searchKnowledgeTool: ToolDefinition = {
  name: "search_knowledge",
  description: "在学生的知识图谱中查找知识点（按名称或描述匹配），返回知识点的学科、类别、掌握度和描述。",
  schema: {
    type: "object",
    properties: {
      query: { type: "string", description: "要查找的关键词，例如“导数”" },
      subject: { type: "string", description: "可选：只在这个学科中查找，例如“数学”" },
    },
    required: ["query"],
  },
  meta: { requiresApproval: false },
  readOnly: true,
  execute: searchKnowledge,
};

export const analyzeWeakpointsTool: ToolDefinition = {
  name: "analyze_weakpoints",
  description: "读取学生练习中记录的薄弱知识点，按状态（weak 薄弱、indirect-weak 间接薄弱、observed 观察中、mastered 已掌握）汇总错题次数和连续答对次数。",
  schema: { type: "object", properties: {} },
  meta: { requiresApproval: false },
  readOnly: true,
  execute: analyzeWeakpoints,
};

export const summarizeNotesTool: ToolDefinition = {
  name: "summarize_notes",
  description: "读取学生的笔记正文（最近更新的在前），供你总结；可按关键词筛选。",
  schema: {
    type: "object",
    properties: { query: { type: "string", description: "可选：只读取标题、学科、标签或正文包含该关键词的笔记" } },
  },
  meta: { requiresApproval: true },
  readOnly: true,
  execute: summarizeNotes,
};

// Makes a database the way a student's years of use leave it, for the
// benchmarks and the end-to-end tests that need a large one:
//
//   node bench/makeDatabase.mjs <empty|S|M|L> <file.db> [seed]
//
// S is a term of use (200 tasks with 600 subtasks, 2,000 chat messages, 150
// knowledge points, 100 notes with 500 snapshots, and sessions, exercise
// records, weak points, mind maps and to-dos in proportion); M is a year, ten
// times S; L is five years, fifty times S. The tables are made by the page's
// own versioned schema (ui/data/schema.ts), applied as the program applies it
// to a new file, and the rows are written as the repositories write them:
// UUID ids, ISO-8601 text times, epoch-millisecond chat times, JSON lists,
// foreign keys that hold. The same seed gives the same rows; the times end at
// the moment the file is made, so that the tasks due soon are due soon.
// Every database holds a model that points at a closed loopback port, as a
// student's holds the one they added, so the program opens on its home
// screen, not on the first-start guide.
import { spawn } from "node:child_process";
import { rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const repo = join(dirname(fileURLToPath(import.meta.url)), "..");

export const SIZES = {
  empty: { scale: 0, days: 1 },
  S: { scale: 1, days: 150 },
  M: { scale: 10, days: 365 },
  L: { scale: 50, days: 5 * 365 },
};

// Per unit of scale (S).
const PER_UNIT = {
  tasks: 200,
  subtasksPerTask: 3,
  messages: 2000,
  sessions: 100,
  knowledgePoints: 150,
  edgesPerPoint: 1.5,
  notes: 100,
  snapshotsPerNote: 5,
  exerciseRecords: 60,
  weakPoints: 60,
  mindmaps: 10,
  todos: 40,
  drawTabs: 20,
};

// A module of the page's own source (a path below the repository), read
// through the bundler the page is built with.
export async function pageModule(path) {
  const { rolldown } = await import(pathToFileURL(join(repo, "node_modules/rolldown/dist/index.mjs")).href);
  const bundle = await rolldown({ input: join(repo, path), logLevel: "silent" });
  const { output } = await bundle.generate({ format: "esm" });
  await bundle.close();
  return import(`data:text/javascript;base64,${Buffer.from(output[0].code).toString("base64")}`);
}

// Every version's steps in order, as on a new file: no column an "alter"
// step adds is there yet, so each step runs.
function schemaSql({ MIGRATIONS, SCHEMA_VERSION }, appliedAt) {
  const lines = [];
  for (let version = 1; version <= SCHEMA_VERSION; version++) {
    for (const step of MIGRATIONS.get(version) ?? []) lines.push(step.sql);
    lines.push(`INSERT INTO migrations (version, applied_at) VALUES (${version}, '${appliedAt}');`);
  }
  return lines.join("\n") + "\n";
}

// mulberry32: a small seeded generator, so that a seed gives the same file.
function randomSource(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (min, max) => min + Math.floor(next() * (max - min + 1));
  const pick = (list) => list[Math.floor(next() * list.length)];
  const chance = (p) => next() < p;
  const word = () => (Math.floor(next() * 0x10000) | 0x10000).toString(16).slice(1);
  const uuid = () => `${word()}${word()}-${word()}-4${word().slice(1)}-${pick(["8", "9", "a", "b"])}${word().slice(1)}-${word()}${word()}${word()}`;
  return { next, int, pick, chance, uuid };
}

const SUBJECTS = {
  数学: ["三角函数", "二次函数", "数列", "导数", "立体几何", "概率统计", "圆锥曲线", "不等式", "向量", "复数", "极限", "微积分"],
  物理: ["牛顿定律", "动量守恒", "机械能", "电场", "磁场", "电磁感应", "光的折射", "热力学", "圆周运动", "万有引力"],
  化学: ["化学方程式配平", "氧化还原反应", "元素周期律", "化学平衡", "有机物命名", "电解质溶液", "物质的量", "原电池"],
  英语: ["定语从句", "虚拟语气", "非谓语动词", "时态语态", "完形填空", "阅读理解", "议论文写作", "名词性从句"],
  语文: ["古诗词鉴赏", "文言文翻译", "现代文阅读", "作文立意", "病句修改", "名著阅读", "修辞手法"],
  生物: ["细胞结构", "光合作用", "遗传规律", "基因表达", "生态系统", "神经调节", "免疫调节"],
  历史: ["中国近代史", "古代政治制度", "工业革命", "二战史", "改革开放", "丝绸之路"],
  地理: ["气候类型", "地形地貌", "人口迁移", "城市化", "洋流", "农业区位"],
  政治: ["时事热点", "经济生活", "政治生活", "哲学原理", "文化生活"],
};
const SUBJECT_NAMES = Object.keys(SUBJECTS);
const TASK_VERBS = ["复习", "预习", "完成", "整理", "练习", "背诵", "总结", "订正"];
const TASK_OBJECTS = ["课后习题", "知识点笔记", "错题本", "单元测试卷", "思维导图", "实验报告", "课堂笔记", "周末作业", "期中复习提纲"];
const SUBTASK_TITLES = ["阅读教材相关章节", "完成基础练习 1-10", "完成提高练习 11-20", "整理错题并写出原因", "对照答案订正", "背诵重点公式", "做一套模拟题", "和同学讨论难点", "向老师请教疑问"];
const ASPECTS = ["基本概念", "解题思路", "常见错误", "公式推导", "典型例题", "易混淆的地方", "答题技巧"];
const SENTENCES = [
  "首先要弄清楚定义中的每一个条件，很多错误都来自于忽略了前提。",
  "可以先从一个简单的特例入手，验证结论之后再推广到一般情况。",
  "这类题目的关键在于找到题目中隐含的等量关系。",
  "建议把推导过程完整写一遍，而不是只记住最后的结论。",
  "做完之后记得回头检查单位和符号是否正确。",
  "如果一时想不出思路，可以画一张示意图帮助理解。",
  "这个知识点在考试中经常和其他章节综合出题，需要融会贯通。",
  "把错题按照错误原因分类整理，复习的时候效率会高很多。",
  "理解了原理以后，再做几道变式题巩固一下。",
  "注意区分这两个相近的概念，它们的适用条件不同。",
  "课本上的例题是最好的参考，先把例题吃透再做练习。",
  "每天花十五分钟回顾前一天的内容，比考前突击更有效。",
];
const NOTE_KINDS = ["课堂笔记", "复习总结", "错题整理", "读书笔记", "公式汇总", "知识梳理"];
const TODO_TEXTS = ["交数学作业", "借图书馆的参考书", "打印物理实验报告", "背单词 50 个", "准备周五的小测", "整理化学错题", "给老师发邮件请教问题", "预习明天的英语课"];
const MINDMAP_BRANCHES = ["定义", "性质", "定理", "公式", "例题", "易错点", "应用", "拓展"];

const day = 24 * 60 * 60 * 1000;

function sqlText(value) {
  if (value === null || value === undefined) return "NULL";
  if (typeof value === "number") return String(value);
  return `'${String(value).replaceAll("'", "''")}'`;
}

// Rows of one table as multi-row inserts, kept until `flush` writes them.
// Each table's rows are flushed whole after those of the tables it refers
// to: a row that comes before its parent makes the parent's insert scan the
// child table for it.
function inserter(write, table, columns) {
  const batches = [];
  let batch = [];
  const close = () => {
    if (batch.length > 0) batches.push(`INSERT INTO ${table} (${columns.join(", ")}) VALUES\n${batch.join(",\n")};\n`);
    batch = [];
  };
  return {
    add(...values) {
      batch.push(`(${values.map(sqlText).join(", ")})`);
      if (batch.length >= 400) close();
    },
    flush() {
      close();
      for (const text of batches) write(text);
      batches.length = 0;
    },
  };
}

function paragraphs(rand, count) {
  return Array.from({ length: count }, () => Array.from({ length: rand.int(2, 5) }, () => rand.pick(SENTENCES)).join(""));
}

function noteHtml(rand, subject, topic, sections) {
  const parts = [`<h2>${topic}</h2>`];
  for (let i = 0; i < sections; i++) {
    parts.push(`<h3>${rand.pick(ASPECTS)}</h3>`);
    for (const text of paragraphs(rand, rand.int(1, 3))) parts.push(`<p>${text}</p>`);
    if (rand.chance(0.5)) {
      parts.push(`<ul>${Array.from({ length: rand.int(2, 4) }, () => `<li>${rand.pick(SUBJECTS[subject])}：${rand.pick(SENTENCES)}</li>`).join("")}</ul>`);
    }
  }
  return parts.join("");
}

function question(rand, subject, point, index) {
  const type = rand.pick(["single", "single", "truefalse", "fill", "short"]);
  const base = {
    id: `q${index + 1}`,
    type,
    subject,
    knowledgePoint: point,
    difficulty: rand.pick(["easy", "medium", "hard"]),
    content: `关于${point}，${rand.pick(["下列说法正确的是", "请判断下面的说法", "请填写空缺的内容", "请简要说明"])}（第 ${index + 1} 题）`,
    explanation: rand.pick(SENTENCES),
  };
  if (type === "single") return { ...base, options: ["A. 选项一", "B. 选项二", "C. 选项三", "D. 选项四"], correctAnswer: rand.pick(["A", "B", "C", "D"]) };
  if (type === "truefalse") return { ...base, correctAnswer: rand.pick(["正确", "错误"]) };
  return { ...base, correctAnswer: rand.pick(SENTENCES) };
}

function mindmapRoot(rand, topic) {
  let serial = 0;
  const node = (label, depth) => ({
    id: depth === 0 ? "root" : `n${++serial}`,
    label,
    children: depth >= 3 ? [] : Array.from({ length: rand.int(depth === 0 ? 4 : 1, depth === 0 ? 6 : 3) }, () => node(`${rand.pick(MINDMAP_BRANCHES)}${depth + 1}-${serial + 1}`, depth + 1)),
  });
  return node(topic, 0);
}

// Writes the rows of a database of `size` (a key of SIZES) through `write`.
function writeRows(write, size, seed, now) {
  const { scale, days } = SIZES[size];
  const rand = randomSource(seed);
  const start = now - days * day;
  // Times spread evenly over the period.
  const timeIn = (from = start, to = now) => Math.floor(from + rand.next() * (to - from));
  const iso = (ms) => new Date(ms).toISOString();
  const dateOnly = (ms) => new Date(ms).toISOString().slice(0, 10);
  const count = (name) => Math.round(PER_UNIT[name] * scale);

  write("INSERT INTO models (id, name, model_name, base_url, api_key_encoded, enabled, connection_status, context_window, provider_kind) VALUES ('bench-model', '学习助手模型', 'qwen2.5:7b', 'http://127.0.0.1:9/v1', '', 1, 'untested', 8000, 'openai');\n");
  write("INSERT INTO settings (key, value) VALUES ('activeModelId', 'bench-model');\n");
  if (scale === 0) return;

  // Tasks: those made long ago are mostly finished; the recent ones are
  // what the student is working on.
  const tasks = inserter(write, "tasks", ["id", "title", "description", "category", "priority", "status", "due_date", "progress", "sort_order", "created_at", "updated_at", "task_type", "planning_status", "archived_at"]);
  const subtasks = inserter(write, "subtasks", ["id", "task_id", "title", "done", "sort_order", "source", "estimated_duration"]);
  const plans = inserter(write, "task_plans", ["id", "task_id", "subtask_id", "level", "phase_type", "title", "description", "sort_order", "status", "estimated_duration", "created_at", "updated_at"]);
  const dependencies = inserter(write, "task_dependencies", ["id", "task_id", "subtask_id", "depends_on_subtask_id", "skip_reason", "created_at"]);
  const taskCount = count("tasks");
  for (let i = 0; i < taskCount; i++) {
    const id = rand.uuid();
    const subject = rand.pick(SUBJECT_NAMES);
    const topic = rand.pick(SUBJECTS[subject]);
    const created = timeIn();
    const age = (now - created) / day;
    const finished = age > 30 ? rand.chance(0.92) : rand.chance(0.3);
    const status = finished ? rand.pick(["done", "done", "done", "archived", "skipped"]) : rand.pick(["pending", "pending", "doing", "doing", "paused", "planning"]);
    const due = created + rand.int(1, 21) * day;
    const updated = Math.min(now, created + rand.int(0, 20) * day);
    const planned = rand.chance(0.4);
    const subtaskCount = rand.int(PER_UNIT.subtasksPerTask - 2, PER_UNIT.subtasksPerTask + 2);
    const doneCount = finished ? subtaskCount : rand.int(0, subtaskCount);
    const progress = subtaskCount === 0 ? (finished ? 100 : 0) : Math.round((doneCount / subtaskCount) * 100);
    tasks.add(
      id,
      `${subject} - ${rand.pick(TASK_VERBS)}${topic}${rand.pick(TASK_OBJECTS)}`,
      `${rand.pick(SENTENCES)}${rand.pick(SENTENCES)}`,
      subject,
      rand.pick(["low", "medium", "medium", "high"]),
      status,
      rand.chance(0.9) ? dateOnly(due) : "",
      progress,
      i,
      iso(created),
      iso(updated),
      rand.pick(["quick", "quick", "preset", "custom"]),
      planned ? "ready" : "none",
      status === "archived" ? iso(updated) : "",
    );
    const subtaskIds = [];
    for (let s = 0; s < subtaskCount; s++) {
      const subtaskId = rand.uuid();
      subtaskIds.push(subtaskId);
      subtasks.add(subtaskId, id, rand.pick(SUBTASK_TITLES), s < doneCount ? 1 : 0, s, planned ? "ai" : "manual", rand.int(1, 6) * 10);
    }
    if (planned) {
      ["preview", "study", "exercise", "review"].forEach((phase, order) => {
        plans.add(rand.uuid(), id, null, 1, phase, `${["预习", "学习", "练习", "复习"][order]}：${topic}`, rand.pick(SENTENCES), order, finished ? "done" : "pending", rand.int(2, 9) * 10, iso(created), iso(updated));
      });
    }
    if (subtaskIds.length >= 2 && rand.chance(0.25)) dependencies.add(rand.uuid(), id, subtaskIds[1], subtaskIds[0], "", iso(created));
  }
  for (const table of [tasks, subtasks, plans, dependencies]) table.flush();

  // Chat: sessions of varied length, one long conversation among them.
  const sessions = inserter(write, "sessions", ["id", "title", "model", "created_at", "updated_at"]);
  const messages = inserter(write, "messages", ["id", "session_id", "role", "content", "model", "timestamp", "feedback", "tool_calls", "draw_tab_ids"]);
  const sessionCount = count("sessions");
  const messageCount = count("messages");
  const longest = Math.min(messageCount, 200 + 4 * scale);
  let left = messageCount - longest;
  for (let i = 0; i < sessionCount; i++) {
    const others = sessionCount - 1 - i;
    const average = left / (others + 1);
    const length = i === 0 ? longest : others === 0 ? left : Math.min(left - 2 * others, rand.int(2, Math.max(2, Math.round(2 * average) - 2)));
    if (i > 0) left -= length;
    const id = rand.uuid();
    const subject = rand.pick(SUBJECT_NAMES);
    const topic = rand.pick(SUBJECTS[subject]);
    // Messages follow each other by at most five minutes; the last is not
    // later than now.
    const created = timeIn(start, now - length * 300 * 1000);
    let at = created;
    for (let m = 0; m < length; m++) {
      at += rand.int(5, 300) * 1000;
      const fromStudent = m % 2 === 0;
      const content = fromStudent
        ? `请帮我讲解一下${topic}的${rand.pick(ASPECTS)}，${rand.pick(["我总是做错", "这里不太明白", "考试要考", "老师讲得太快了"])}。`
        : `关于${topic}的${rand.pick(ASPECTS)}：\n\n${paragraphs(rand, rand.int(2, 5)).join("\n\n")}\n\n- ${rand.pick(SENTENCES)}\n- ${rand.pick(SENTENCES)}`;
      messages.add(rand.uuid(), id, fromStudent ? "user" : "assistant", content, fromStudent ? null : "qwen2.5:7b", at, !fromStudent && rand.chance(0.1) ? rand.pick(["up", "down"]) : null, null, null);
    }
    sessions.add(id, `${subject}：${topic}`, "qwen2.5:7b", created, Math.max(at, created));
  }
  sessions.flush();
  messages.flush();

  const drawTabs = inserter(write, "draw_tabs", ["id", "title", "engine", "app_type", "session_id", "commands", "style_ops", "script", "omni_diagram", "closed", "created_at"]);
  for (let i = 0; i < count("drawTabs"); i++) {
    drawTabs.add(rand.uuid(), `函数图像 ${i + 1}`, "geogebra", "graphing", "", JSON.stringify([`f(x)=x^2-${rand.int(1, 9)}x+${rand.int(1, 9)}`]), "[]", "{}", null, 1, timeIn());
  }
  drawTabs.flush();

  // Knowledge points by subject, linked within a subject.
  const nodes = inserter(write, "knowledge_nodes", ["id", "label", "subject", "category", "mastery", "description", "x", "y"]);
  const edges = inserter(write, "knowledge_edges", ["id", "source", "target", "label", "relation"]);
  const points = [];
  const pointCount = count("knowledgePoints");
  for (let i = 0; i < pointCount; i++) {
    // The k-th point of a subject: its topics first, then aspects of them;
    // a label names one point only (weak points are keyed by it).
    const subject = SUBJECT_NAMES[i % SUBJECT_NAMES.length];
    const topics = SUBJECTS[subject];
    const k = Math.floor(i / SUBJECT_NAMES.length);
    const round = Math.floor(k / topics.length);
    const lap = Math.ceil(round / ASPECTS.length);
    const aspect = `${ASPECTS[(round - 1) % ASPECTS.length]}${lap > 1 ? ` ${lap}` : ""}`;
    const label = round === 0 ? topics[k % topics.length] : `${topics[k % topics.length]}（${aspect}）`;
    const id = rand.uuid();
    points.push({ id, label, subject });
    nodes.add(id, label, subject, rand.pick(["concept", "skill", "fact", "topic"]), rand.int(0, 100), rand.pick(SENTENCES), null, null);
  }
  nodes.flush();
  const edgeCount = Math.round(pointCount * PER_UNIT.edgesPerPoint);
  for (let i = 0; i < edgeCount && pointCount > 1; i++) {
    const from = rand.int(0, pointCount - 1);
    // Points of one subject lie SUBJECT_NAMES.length apart.
    let to = (from + SUBJECT_NAMES.length * rand.int(1, 3)) % pointCount;
    if (to === from) to = (from + 1) % pointCount;
    const relation = rand.pick(["prerequisite", "related", "contains", "applies"]);
    edges.add(rand.uuid(), points[from].id, points[to].id, { prerequisite: "前置", related: "相关", contains: "包含", applies: "应用" }[relation], relation);
  }
  edges.flush();

  // Exercise records and the weak points they left, one per knowledge point.
  const records = inserter(write, "exercise_records", ["id", "title", "subject", "topic", "difficulty", "question_type", "questions", "score", "correct_count", "total_count", "created_at", "completed_at"]);
  for (let i = 0; i < count("exerciseRecords"); i++) {
    const point = rand.pick(points);
    const questions = Array.from({ length: rand.int(5, 10) }, (_, q) => question(rand, point.subject, point.label, q));
    const correct = rand.int(0, questions.length);
    const created = timeIn();
    const done = rand.chance(0.85);
    records.add(rand.uuid(), `${point.subject}练习：${point.label}`, point.subject, point.label, rand.pick(["easy", "medium", "hard"]), "mixed", JSON.stringify(questions), done ? Math.round((correct / questions.length) * 100) : 0, done ? correct : 0, questions.length, iso(created), done ? iso(created + rand.int(10, 40) * 60000) : null);
  }
  records.flush();
  const weak = inserter(write, "weak_points", ["id", "knowledge_node_id", "sub_task_id", "status", "wrong_count", "correct_streak", "last_practiced", "created_at"]);
  const weakCount = Math.min(count("weakPoints"), points.length);
  for (let i = 0; i < weakCount; i++) {
    const created = timeIn();
    weak.add(rand.uuid(), points[i].label, "", rand.pick(["observed", "weak", "weak", "mastered"]), rand.int(1, 12), rand.int(0, 4), iso(timeIn(created)), iso(created));
  }
  weak.flush();

  // Notes, each with its snapshots; the first is a long one.
  const notes = inserter(write, "notes", ["id", "title", "content", "tags", "subject", "pinned", "created_at", "updated_at"]);
  const versions = inserter(write, "note_versions", ["id", "note_id", "content", "saved_at", "label"]);
  const noteCount = count("notes");
  for (let i = 0; i < noteCount; i++) {
    const id = rand.uuid();
    const subject = rand.pick(SUBJECT_NAMES);
    const topic = rand.pick(SUBJECTS[subject]);
    const created = timeIn();
    const updated = timeIn(created);
    const content = noteHtml(rand, subject, topic, i === 0 ? 120 : rand.int(2, 8));
    notes.add(id, `${topic}${rand.pick(NOTE_KINDS)}`, content, JSON.stringify([subject, rand.pick(NOTE_KINDS)]), subject, rand.chance(0.05) ? 1 : 0, iso(created), iso(updated));
    const snapshotCount = rand.int(PER_UNIT.snapshotsPerNote - 2, PER_UNIT.snapshotsPerNote + 2);
    for (let v = 0; v < snapshotCount; v++) {
      const savedAt = created + ((updated - created) * (v + 1)) / (snapshotCount + 1);
      versions.add(rand.uuid(), id, content.slice(0, Math.floor((content.length * (v + 1)) / (snapshotCount + 1))), iso(savedAt), v === 0 ? "初稿" : "");
    }
  }
  notes.flush();
  versions.flush();

  const mindmaps = inserter(write, "mindmaps", ["id", "title", "root", "created_at", "updated_at"]);
  for (let i = 0; i < count("mindmaps"); i++) {
    const subject = rand.pick(SUBJECT_NAMES);
    const topic = rand.pick(SUBJECTS[subject]);
    const created = timeIn();
    mindmaps.add(rand.uuid(), `${topic}知识结构`, JSON.stringify(mindmapRoot(rand, topic)), iso(created), iso(timeIn(created)));
  }
  mindmaps.flush();

  const todos = inserter(write, "todos", ["id", "text", "done", "created_at", "updated_at"]);
  for (let i = 0; i < count("todos"); i++) {
    const created = timeIn();
    todos.add(rand.uuid(), rand.pick(TODO_TEXTS), now - created > 7 * day ? 1 : rand.chance(0.3) ? 1 : 0, iso(created), iso(timeIn(created)));
  }
  todos.flush();
}

// Makes `file` (replacing one that is there) as a database of `size`.
// Resolves once the sqlite3 tool has written and closed it.
export async function makeDatabase(size, file, { seed = 20260901, now = Date.now() } = {}) {
  if (!Object.hasOwn(SIZES, size)) throw new Error(`unknown size ${size}: one of ${Object.keys(SIZES).join(", ")}`);
  const schema = await pageModule("ui/data/schema.ts");
  for (const suffix of ["", "-wal", "-shm", "-journal"]) rmSync(file + suffix, { force: true });
  const tool = spawn("sqlite3", ["-bail", file], { stdio: ["pipe", "ignore", "pipe"] });
  let errors = "";
  tool.stderr.setEncoding("utf8");
  tool.stderr.on("data", (chunk) => (errors += chunk));
  const exited = new Promise((resolve, reject) => {
    tool.on("error", reject);
    tool.on("close", (code) => (code === 0 ? resolve() : reject(new Error(`sqlite3 failed (${code}): ${errors.trim()}`))));
  });
  // A failed statement ends the tool; what is still written then goes nowhere
  // and the failure is the tool's exit.
  tool.stdin.on("error", () => {});
  const script = [
    // Rows are written table by table in batches; their references are
    // checked when the one transaction commits.
    "PRAGMA foreign_keys = ON;\nPRAGMA synchronous = OFF;\nBEGIN;\nPRAGMA defer_foreign_keys = ON;\n",
    schemaSql(schema, new Date(now).toISOString()),
  ];
  writeRows((text) => script.push(text), size, seed, now);
  script.push("COMMIT;\n");
  for (const text of script) {
    if (!tool.stdin.write(text)) await new Promise((resolve) => tool.stdin.once("drain", resolve));
  }
  tool.stdin.end();
  await exited;
  return file;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const [size, file, seed] = process.argv.slice(2);
  if (!size || !file) {
    console.error("usage: node bench/makeDatabase.mjs <empty|S|M|L> <file.db> [seed]");
    process.exit(2);
  }
  const started = process.hrtime.bigint();
  await makeDatabase(size, file, seed ? { seed: Number(seed) } : {});
  console.log(`${file}: ${size} made in ${(Number(process.hrtime.bigint() - started) / 1e9).toFixed(1)} s`);
}

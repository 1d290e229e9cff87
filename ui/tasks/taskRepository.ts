// The tasks, their subtasks, the dependencies between subtasks and the phases
// of study plans, in the tables tasks, subtasks, task_dependencies and
// task_plans. Errors of the bridge or of SQLite reach the caller unchanged.
import {
  BaseRepository,
  buildPartialUpdate,
  enumOrDefault,
  newId,
  nowIso,
  readRows,
  type SqlValue,
  type Statement,
  type UpdateField,
} from "../data";
import { DEPENDENCY_ROWS, maxSortOrder, PLAN_ROWS, SUBTASK_ROWS, TASK_ROWS, taskFromRow } from "./taskRows";
import {
  PHASE_TYPES,
  PLAN_STATUSES,
  type NewTask,
  type NewTaskPlan,
  type Subtask,
  type SubtaskSource,
  type Task,
  type TaskDependency,
  type TaskPatch,
  type TaskPlan,
  type TaskPlanPatch,
} from "./types";

const TASK_FIELDS: readonly UpdateField<TaskPatch>[] = [
  ["title", "title"],
  ["description", "description"],
  ["category", "category"],
  ["priority", "priority"],
  ["status", "status"],
  ["dueDate", "due_date"],
  ["progress", "progress"],
  ["sortOrder", "sort_order"],
  ["taskType", "task_type"],
  ["planningStatus", "planning_status"],
  ["archivedAt", "archived_at"],
];

const PLAN_FIELDS: readonly UpdateField<TaskPlanPatch>[] = [
  ["taskId", "task_id"],
  ["subtaskId", "subtask_id"],
  ["level", "level"],
  ["phaseType", "phase_type"],
  ["title", "title"],
  ["description", "description"],
  ["sortOrder", "sort_order"],
  ["status", "status"],
  ["estimatedDuration", "estimated_duration"],
];

/** The INSERT of a new plan phase, and the phase as the repository returns it. */
function planInsert(input: NewTaskPlan): { statement: Statement; plan: TaskPlan } {
  const id = newId();
  const now = nowIso();
  const values: SqlValue[] = [
    id,
    input.taskId,
    input.subtaskId,
    input.level,
    input.phaseType,
    input.title,
    input.description,
    input.sortOrder,
    input.status,
    input.estimatedDuration,
    now,
    now,
  ];
  const plan: TaskPlan = {
    ...input,
    phaseType: enumOrDefault(input.phaseType, PHASE_TYPES, "custom"),
    status: enumOrDefault(input.status, PLAN_STATUSES, "pending"),
    id,
    createdAt: now,
    updatedAt: now,
  };
  const sql =
    "INSERT INTO task_plans (id, task_id, subtask_id, level, phase_type, title, description, sort_order, status, " +
    "estimated_duration, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)";
  return { statement: { sql, values }, plan };
}

export class TaskRepository extends BaseRepository {
  constructor() {
    super("tasks");
  }

  toDomain = taskFromRow;

  // The statements of one change that must land whole, in one transaction:
  // when one fails, none of them stays applied.
  private async allOrNone(statements: readonly Statement[]): Promise<void> {
    await this.transaction((tx) => tx.executeMany(statements));
  }

  // Two reads whatever the number of rows: the tasks, then every subtask,
  // handed to its task in the page.
  /**
   * The version of the file as other connections' writes leave it (SQLite's
   * data_version): the same on two reads when no other program wrote the
   * file between them, whatever this connection wrote.
   */
  async outsideVersion(): Promise<number> {
    const [row] = await this.query<{ data_version?: unknown }>("PRAGMA data_version");
    if (typeof row?.data_version !== "number") throw new Error("the database gave no data_version");
    return row.data_version;
  }

  async findAll(): Promise<Task[]> {
    const rows = await this.query("SELECT * FROM tasks ORDER BY sort_order ASC, created_at DESC");
    const tasks = readRows(rows, TASK_ROWS);
    const byId = new Map(tasks.map((task) => [task.id, task]));
    const subtaskRows = await this.query("SELECT * FROM subtasks ORDER BY task_id, sort_order");
    for (const subtask of readRows(subtaskRows, SUBTASK_ROWS)) {
      byId.get(subtask.taskId)?.subtasks.push(subtask);
    }
    return tasks;
  }

  async findById(id: string): Promise<Task | undefined> {
    const [task] = readRows(await this.query("SELECT * FROM tasks WHERE id = $1", [id]), TASK_ROWS);
    if (!task) return undefined;
    task.subtasks = await this.getSubtasks(task.id);
    return task;
  }

  async create(input: NewTask): Promise<Task> {
    const id = newId();
    const now = nowIso();
    const sortOrder = maxSortOrder(await this.query("SELECT MAX(sort_order) as m FROM tasks")) + 1;
    const task: Task = {
      ...input,
      taskType: input.taskType ?? "quick",
      planningStatus: input.planningStatus ?? "none",
      archivedAt: input.archivedAt ?? "",
      id,
      sortOrder,
      createdAt: now,
      updatedAt: now,
      subtasks: [],
    };
    await this.execute(
      "INSERT INTO tasks (id, title, description, category, priority, status, due_date, progress, sort_order, " +
        "task_type, planning_status, archived_at, created_at, updated_at) " +
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
      [
        task.id,
        task.title,
        task.description,
        task.category,
        task.priority,
        task.status,
        task.dueDate,
        task.progress,
        task.sortOrder,
        task.taskType,
        task.planningStatus,
        task.archivedAt,
        task.createdAt,
        task.updatedAt,
      ],
    );
    return task;
  }

  /** Writes the patch's fields of the fixed list; a patch with none of them sends nothing. */
  async update(id: string, patch: TaskPatch): Promise<void> {
    const statement = buildPartialUpdate("tasks", TASK_FIELDS, id, patch);
    if (statement) await this.execute(statement.sql, statement.values);
  }

  /** Writes the same patch to every listed task, all or none. */
  async updateEach(ids: readonly string[], patch: TaskPatch): Promise<void> {
    const statements = ids.map((id) => buildPartialUpdate("tasks", TASK_FIELDS, id, patch));
    await this.allOrNone(statements.filter((statement): statement is Statement => statement !== null));
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM tasks WHERE id = $1", [id]);
  }

  /** Deletes every listed task, all or none. */
  async removeEach(ids: readonly string[]): Promise<void> {
    await this.allOrNone(ids.map((id) => ({ sql: "DELETE FROM tasks WHERE id = $1", values: [id] })));
  }

  /** Numbers the tasks 0, 1, 2 ... in the given order, all or none. */
  async reorder(ids: readonly string[]): Promise<void> {
    await this.allOrNone(
      ids.map((id, index) => ({
        sql: "UPDATE tasks SET sort_order = $1, updated_at = $2 WHERE id = $3",
        values: [index, nowIso(), id],
      })),
    );
  }

  async getSubtasks(taskId: string): Promise<Subtask[]> {
    const rows = await this.query("SELECT * FROM subtasks WHERE task_id = $1 ORDER BY sort_order", [taskId]);
    return readRows(rows, SUBTASK_ROWS);
  }

  async addSubtask(taskId: string, title: string, source: SubtaskSource = "manual"): Promise<Subtask> {
    const id = newId();
    const rows = await this.query("SELECT MAX(sort_order) as m FROM subtasks WHERE task_id = $1", [taskId]);
    const sortOrder = maxSortOrder(rows) + 1;
    await this.execute(
      "INSERT INTO subtasks (id, task_id, title, done, sort_order, source, estimated_duration) VALUES ($1,$2,$3,0,$4,$5,$6)",
      [id, taskId, title, sortOrder, source, 0],
    );
    return { id, taskId, title, done: false, sortOrder, source, estimatedDuration: 0 };
  }

  async toggleSubtask(subtaskId: string): Promise<void> {
    const rows = await this.query("SELECT done FROM subtasks WHERE id = $1", [subtaskId]);
    const done = rows[0]?.done;
    if (typeof done !== "number") return;
    await this.execute("UPDATE subtasks SET done = $1 WHERE id = $2", [done !== 0 ? 0 : 1, subtaskId]);
  }

  async removeSubtask(subtaskId: string): Promise<void> {
    await this.execute("DELETE FROM subtasks WHERE id = $1", [subtaskId]);
  }

  /** Numbers the task's subtasks 0, 1, 2 ... in the given order, all or none. */
  async reorderSubtasks(taskId: string, ids: readonly string[]): Promise<void> {
    await this.allOrNone(
      ids.map((id, index) => ({
        sql: "UPDATE subtasks SET sort_order = $1 WHERE id = $2 AND task_id = $3",
        values: [index, id, taskId],
      })),
    );
  }

  async getDependencies(taskId: string): Promise<TaskDependency[]> {
    const rows = await this.query("SELECT * FROM task_dependencies WHERE task_id = $1 ORDER BY created_at", [taskId]);
    return readRows(rows, DEPENDENCY_ROWS);
  }

  async addDependency(taskId: string, subtaskId: string, dependsOnSubtaskId: string): Promise<TaskDependency> {
    const dependency: TaskDependency = {
      id: newId(),
      taskId,
      subtaskId,
      dependsOnSubtaskId,
      skipReason: "",
      createdAt: nowIso(),
    };
    await this.execute(
      "INSERT INTO task_dependencies (id, task_id, subtask_id, depends_on_subtask_id, skip_reason, created_at) " +
        "VALUES ($1,$2,$3,$4,'',$5)",
      [dependency.id, taskId, subtaskId, dependsOnSubtaskId, dependency.createdAt],
    );
    return dependency;
  }

  async removeDependency(id: string): Promise<void> {
    await this.execute("DELETE FROM task_dependencies WHERE id = $1", [id]);
  }

  async skipDependency(id: string, reason = ""): Promise<void> {
    await this.execute("UPDATE task_dependencies SET skip_reason = $1 WHERE id = $2", [reason, id]);
  }

  async getPlans(taskId: string): Promise<TaskPlan[]> {
    const rows = await this.query("SELECT * FROM task_plans WHERE task_id = $1 ORDER BY level, sort_order", [taskId]);
    return readRows(rows, PLAN_ROWS);
  }

  async getPlanById(id: string): Promise<TaskPlan | undefined> {
    const [plan] = readRows(await this.query("SELECT * FROM task_plans WHERE id = $1", [id]), PLAN_ROWS);
    return plan;
  }

  async createPlan(input: NewTaskPlan): Promise<TaskPlan> {
    const { statement, plan } = planInsert(input);
    await this.execute(statement.sql, statement.values);
    return plan;
  }

  /** Puts `phases` in place of the task's plan phases, all or none. */
  async replacePlans(taskId: string, phases: readonly NewTaskPlan[]): Promise<TaskPlan[]> {
    const inserts = phases.map(planInsert);
    await this.allOrNone([
      { sql: "DELETE FROM task_plans WHERE task_id = $1", values: [taskId] },
      ...inserts.map(({ statement }) => statement),
    ]);
    return inserts.map(({ plan }) => plan);
  }

  async updatePlan(id: string, patch: TaskPlanPatch): Promise<void> {
    const statement = buildPartialUpdate("task_plans", PLAN_FIELDS, id, patch);
    if (statement) await this.execute(statement.sql, statement.values);
  }

  async deletePlan(id: string): Promise<void> {
    await this.execute("DELETE FROM task_plans WHERE id = $1", [id]);
  }

  async deletePlansByTask(taskId: string): Promise<void> {
    await this.execute("DELETE FROM task_plans WHERE task_id = $1", [taskId]);
  }

  async deletePlansBySubtask(subtaskId: string): Promise<void> {
    await this.execute("DELETE FROM task_plans WHERE subtask_id = $1", [subtaskId]);
  }
}

export const taskRepository = new TaskRepository();

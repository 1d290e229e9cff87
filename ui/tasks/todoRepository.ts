// The to-do items in the table todos. Errors reach the caller unchanged.
import { BaseRepository, buildPartialUpdate, newId, nowIso, readRows, type Row, type UpdateField } from "../data";
import { TODO_ROWS, todoFromRow } from "./taskRows";
import type { Todo, TodoPatch } from "./types";

const TODO_FIELDS: readonly UpdateField<TodoPatch>[] = [
  ["text", "text"],
  ["done", "done"],
];

export class TodoRepository extends BaseRepository {
  constructor() {
    super("todos");
  }

  toDomain = todoFromRow;

  toRow(todo: Todo): Row {
    return { text: todo.text, done: todo.done ? 1 : 0, created_at: todo.createdAt, updated_at: todo.updatedAt };
  }

  async getAllTodos(): Promise<Todo[]> {
    const rows = await this.query("SELECT * FROM todos ORDER BY created_at ASC");
    return readRows(rows, TODO_ROWS);
  }

  async createTodo(input: Pick<Todo, "text" | "done">): Promise<Todo> {
    const now = nowIso();
    const todo: Todo = { id: newId(), text: input.text, done: input.done, createdAt: now, updatedAt: now };
    await this.execute("INSERT INTO todos (id, text, done, created_at, updated_at) VALUES ($1, $2, $3, $4, $5)", [
      todo.id,
      todo.text,
      todo.done ? 1 : 0,
      now,
      now,
    ]);
    return todo;
  }

  async updateTodo(id: string, patch: TodoPatch): Promise<void> {
    const statement = buildPartialUpdate("todos", TODO_FIELDS, id, patch);
    if (statement) await this.execute(statement.sql, statement.values);
  }

  async deleteTodo(id: string): Promise<void> {
    await this.execute("DELETE FROM todos WHERE id = $1", [id]);
  }
}

export const todoRepository = new TodoRepository();

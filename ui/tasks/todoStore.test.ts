import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { openPageDatabase } from "../data/testing/databases";
import { emptyTasks } from "./testing/taskDatabase";
import { todoRepository } from "./todoRepository";
import { todoStore } from "./todoStore";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(async () => {
  await emptyTasks(db);
  todoStore.setState({ todos: [], loaded: false });
});

const stored = async () => (await db.select<{ text: string; done: number }>("SELECT text, done FROM todos")).map((r) => [r.text, r.done]);

describe("todoStore", () => {
  it("adds only non-blank texts, unchanged, and toggling twice restores the flag in the table", async () => {
    await todoStore.getState().addTodo("   ");
    await todoStore.getState().addTodo("  背单词 ");
    expect(await stored()).toEqual([["  背单词 ", 0]]);
    const [todo] = todoStore.getState().todos;
    await todoStore.getState().toggleTodo(todo.id);
    expect(await stored()).toEqual([["  背单词 ", 1]]);
    await todoStore.getState().toggleTodo(todo.id);
    expect(await stored()).toEqual([["  背单词 ", 0]]);
    expect(todoStore.getState().todos[0].done).toBe(false);
    await todoStore.getState().deleteTodo(todo.id);
    expect([await stored(), todoStore.getState().todos]).toEqual([[], []]);
  });

  it("loads once, and an unreadable table leaves the list empty with a log line", async () => {
    await todoRepository.createTodo({ text: "一", done: true });
    await todoStore.getState().loadFromDB();
    await todoRepository.createTodo({ text: "二", done: false });
    await todoStore.getState().loadFromDB();
    expect(todoStore.getState().todos.map((t) => [t.text, t.done])).toEqual([["一", true]]);

    todoStore.setState({ todos: [], loaded: false });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("ALTER TABLE todos RENAME TO todos_away");
    try {
      await todoStore.getState().loadFromDB();
    } finally {
      await db.execute("ALTER TABLE todos_away RENAME TO todos");
    }
    expect(todoStore.getState()).toMatchObject({ todos: [], loaded: true });
    expect(warn.mock.calls[0][0]).toBe("[todoStore] loadFromDB failed:");
  });
});

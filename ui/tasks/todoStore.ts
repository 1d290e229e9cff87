// The to-do items. Writes go to the database first; a failed write reaches the
// caller and leaves the list as it was.
import { create } from "zustand";
import { todoRepository } from "./todoRepository";
import type { Todo } from "./types";

export interface TodoState {
  todos: Todo[];
  loaded: boolean;
  loadFromDB: () => Promise<void>;
  addTodo: (text: string) => Promise<void>;
  toggleTodo: (id: string) => Promise<void>;
  deleteTodo: (id: string) => Promise<void>;
}

export const todoStore = create<TodoState>()((set, get) => ({
  todos: [],
  loaded: false,

  async loadFromDB() {
    if (get().loaded) return;
    try {
      set({ todos: await todoRepository.getAllTodos(), loaded: true });
    } catch (error) {
      console.warn("[todoStore] loadFromDB failed:", error);
      set({ todos: [], loaded: true });
    }
  },

  async addTodo(text) {
    if (text.trim() === "") return;
    const todo = await todoRepository.createTodo({ text, done: false });
    set((state) => ({ todos: [...state.todos, todo] }));
  },

  async toggleTodo(id) {
    const todo = get().todos.find((candidate) => candidate.id === id);
    if (!todo) return;
    const done = !todo.done;
    await todoRepository.updateTodo(id, { done });
    set((state) => ({ todos: state.todos.map((t) => (t.id === id ? { ...t, done } : t)) }));
  },

  async deleteTodo(id) {
    await todoRepository.deleteTodo(id);
    set((state) => ({ todos: state.todos.filter((t) => t.id !== id) }));
  },
}));

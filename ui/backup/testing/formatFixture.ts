// A small database whose rows hold the values a table file must spell with
// care: quotes, line breaks, semicolons, Chinese and emoji, NULL, a blob, text
// that is not UTF-8, long text, numbers at the edges of their forms, and the
// secrets that never leave the machine. The files an export writes of it are
// kept beside this file (golden/), as the export wrote them.
import type { Database } from "../../data";

const NOW = "2026-03-01T08:00:00.000Z";

/** Edge numbers of a REAL column, each with the text an export writes for it. */
export const EDGE_REALS: readonly [number, string][] = [
  [0.1, "0.1"],
  [-2.5e-7, "-2.5e-7"],
  [1e21, "1e+21"],
  [1e20, "100000000000000000000"],
  [123456789012345680000, "123456789012345680000"],
  [0.000001, "0.000001"],
  [1e-7, "1e-7"],
  [0.1 + 0.2, "0.30000000000000004"],
  [5e-324, "5e-324"],
  [1.7976931348623157e308, "1.7976931348623157e+308"],
  [-0, "0"],
  [12.5, "12.5"],
  [3, "3"],
  [2 ** 53, "9007199254740992"],
  [-1.5e300, "-1.5e+300"],
];

const LONG_TEXT = `长文本 'quoted' ;\n${"复习导数与积分，".repeat(2_000)}`;

async function insert(db: Database, table: string, row: Record<string, string | number | null>): Promise<void> {
  const columns = Object.keys(row);
  await db.execute(
    `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map((_, at) => `$${at + 1}`).join(", ")})`,
    Object.values(row),
  );
}

export async function seedFormatFixture(db: Database): Promise<void> {
  await insert(db, "settings", { key: "fontSize", value: "16" });
  await insert(db, "settings", { key: "syncTokenEncoded", value: "qprot:v1:TOKEN" });
  await insert(db, "settings", { key: "subjects", value: '["数学","物理"]' });
  await insert(db, "models", {
    id: "m1", name: "GPT 'main'", model_name: "gpt-4o", base_url: "https://api.example.test/v1", api_key_encoded: "qprot:v1:KEY",
  });
  await insert(db, "sessions", { id: "s1", title: "第一次;对话", created_at: 1767225600000, updated_at: 1767225600123 });
  await insert(db, "messages", {
    id: "msg1", session_id: "s1", role: "user", content: "第一行\n第二行\r\n第三行 ' '' ; (x)", model: null, timestamp: 1767225600000,
  });
  await insert(db, "messages", { id: "msg2", session_id: "s1", role: "assistant", content: "emoji 😀🧪 \t tab", timestamp: -1 });
  await insert(db, "tasks", { id: "t1", title: "'); DROP TABLE tasks;--", progress: 50, sort_order: -3, created_at: NOW, updated_at: NOW });
  await insert(db, "notes", { id: "n1", title: "长笔记", content: LONG_TEXT, created_at: NOW, updated_at: NOW });
  await insert(db, "notes", { id: "n2", title: "", content: "", pinned: 1, created_at: NOW, updated_at: NOW });
  await db.execute(
    "INSERT INTO notes (id, title, content, tags, created_at, updated_at) VALUES ('n3', 'blob', X'00FF10', CAST(X'41C328' AS TEXT), $1, $1)",
    [NOW],
  );
  await db.execute(
    "INSERT INTO notes (id, title, content, created_at, updated_at) VALUES ('n4', 'nul', 'a' || char(0) || 'b', $1, $1)",
    [NOW],
  );
  for (const [at, [value]] of EDGE_REALS.entries()) {
    await insert(db, "knowledge_nodes", { id: `k${at}`, label: `节点${at}`, x: value, y: at % 2 === 0 ? null : at });
  }
  await db.execute("INSERT INTO knowledge_nodes (id, label, x, y) VALUES ('kinf', 'inf', 1e999, -1e999)");
  await insert(db, "draw_tabs", { id: "d1", title: "图", omni_diagram: null, closed: 1, created_at: 1767225600000 });
}

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { readStatements } from "../data";
import { readTableFile, StatementSplitter } from "./tableFileReader";

// Quotes, doubled quotes, semicolons inside literals, multi-byte characters
// and blank statements: every place a piece may end.
const TEXT = [
  "INSERT INTO notes (id, title) VALUES ('a', 'it''s; (one)');",
  "INSERT INTO notes (id, title) VALUES ('b', '第二行\n😀 '''' ;;');  ;",
  "   \n",
  "INSERT INTO notes (id, title) VALUES ('c', '''')",
].join("\n");

describe("the statement splitter", () => {
  it.each([1, 2, 3, 5, 17, TEXT.length])("splits text that arrives %i characters at a time as one whole text splits", (size) => {
    const splitter = new StatementSplitter();
    const statements: string[] = [];
    for (let at = 0; at < TEXT.length; at += size) statements.push(...splitter.push(TEXT.slice(at, at + size)));
    statements.push(...splitter.end());
    expect(statements).toEqual(readStatements(TEXT));
    expect(statements).toHaveLength(3);
  });
});

describe("reading a table file in pieces", () => {
  let server: BridgeServer;
  let folder: string;
  beforeAll(async () => {
    server = await startBridgeServer();
    folder = join(server.home, "home", "Documents", "pieces");
    mkdirSync(folder, { recursive: true });
  });
  afterAll(() => server.stop());

  const read = async (bytes: Buffer | string, chunk: number) => {
    const path = join(folder, `f-${chunk}.sql`);
    writeFileSync(path, bytes);
    const out = [];
    for await (const statement of readTableFile(path, "notes", chunk)) out.push(statement);
    return out;
  };

  it.each([1, 2, 3, 4, 7, 64, 1 << 20])("reads %i bytes at a time, characters split across reads included", async (chunk) => {
    const statements = await read(TEXT, chunk);
    expect(statements).toEqual(readStatements(TEXT).map((text) => ({ text, badEncoding: false })));
  });

  it.each([1, 3, 1 << 20])("marks the statements whose bytes are not UTF-8 (%i bytes a read)", async (chunk) => {
    const bytes = Buffer.concat([Buffer.from("'好';\n'"), Buffer.from([0xc3, 0x28]), Buffer.from("';\n'\u00e9';")]);
    const statements = await read(bytes, chunk);
    expect(statements.map((statement) => statement.badEncoding)).toEqual([false, true, false]);
  });

  it.each([1, 3, 1 << 20])("refuses a file with bad bytes beside U+FFFD itself (%i bytes a read)", async (chunk) => {
    const bytes = Buffer.concat([Buffer.from("'\uFFFD';\n'"), Buffer.from([0xff]), Buffer.from("';")]);
    await expect(read(bytes, chunk)).rejects.toThrow(/notes\.sql 不是有效的 UTF-8 文本/);
  });

  it("takes U+FFFD in a file that is otherwise UTF-8 as the character it is", async () => {
    expect(await read("'\uFFFD';'x';", 2)).toEqual([
      { text: "'\uFFFD'", badEncoding: false },
      { text: "'x'", badEncoding: false },
    ]);
  });
});

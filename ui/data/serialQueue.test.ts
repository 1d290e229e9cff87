import { describe, expect, it } from "vitest";
import { createSerialQueue } from "./serialQueue";

describe("createSerialQueue", () => {
  it("starts each piece after the one before it settled, failed or not", async () => {
    const queue = createSerialQueue();
    const log: string[] = [];
    const slow = queue(async () => {
      log.push("a start");
      await new Promise((r) => setTimeout(r, 20));
      log.push("a end");
      throw new Error("a failed");
    });
    const next = queue(async () => {
      log.push("b");
      return 2;
    });
    await expect(slow).rejects.toThrow("a failed");
    await expect(next).resolves.toBe(2);
    expect(log).toEqual(["a start", "a end", "b"]);
  });
});

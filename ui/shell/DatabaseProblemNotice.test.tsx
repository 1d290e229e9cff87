// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { clearDatabaseProblem, reportDatabaseProblem } from "../data";
import { DatabaseProblemNotice } from "./DatabaseProblemNotice";

afterEach(() => {
  cleanup();
  clearDatabaseProblem();
});

it("says what is wrong and where the backups are, hides on 关闭提示, and shows again for a heavier problem", async () => {
  render(<DatabaseProblemNotice />);
  expect(screen.queryByRole("alert")).toBeNull();

  // Without a host to ask for the folder, the names alone are given.
  act(() => reportDatabaseProblem({ kind: "readonly", reason: "attempt to write a readonly database" }));
  const notice = await screen.findByRole("alert");
  expect(notice.textContent).toContain("数据库文件 quenlow.db 是只读的，无法保存任何修改（attempt to write a readonly database）");
  expect(notice.textContent).toContain("自动备份在 backups。");

  fireEvent.click(screen.getByRole("button", { name: "关闭提示" }));
  expect(screen.queryByRole("alert")).toBeNull();

  act(() => reportDatabaseProblem({ kind: "damaged", reason: "database disk image is malformed" }));
  expect((await screen.findByRole("alert")).textContent).toContain("数据库文件 quenlow.db 已损坏");
});

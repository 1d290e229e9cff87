// @vitest-environment jsdom
import { cleanup, getDefaultNormalizer, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Input } from "./Input";

afterEach(cleanup);

describe("Input", () => {
  it.each([
    ["Base URL Key", "base-url-key"],
    ["API  Key", "api-key"],
    ["Model\tName\nHere", "model-name-here"],
    ["名称", "名称"],
  ])("label %j gives the id %s and is tied to the field", (label, id) => {
    render(<Input label={label} />);
    const exact = getDefaultNormalizer({ trim: false, collapseWhitespace: false });
    const field = screen.getByLabelText(label, { normalizer: exact });
    expect(field.tagName).toBe("INPUT");
    expect(field.id).toBe(id);
  });

  it("an explicit id wins over the label", () => {
    render(<Input label="Base URL" id="endpoint" />);
    expect(screen.getByLabelText("Base URL").id).toBe("endpoint");
  });

  it("without a label has no label and no derived id", () => {
    const { container } = render(<Input placeholder="搜索" />);
    expect(container.querySelector("label")).toBeNull();
    expect(screen.getByPlaceholderText("搜索").hasAttribute("id")).toBe(false);
  });

  it("shows the error below the field and marks it invalid", () => {
    render(<Input label="名称" error="名称不能为空" />);
    const field = screen.getByLabelText("名称");
    const message = screen.getByText("名称不能为空");
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(field.classList).toContain("border-error");
    expect(field.compareDocumentPosition(message) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it("without an error shows no message and is not marked invalid", () => {
    const { container } = render(<Input label="名称" />);
    expect(screen.getByLabelText("名称").hasAttribute("aria-invalid")).toBe(false);
    expect(container.querySelector("p")).toBeNull();
  });
});

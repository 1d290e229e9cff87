import { afterEach, describe, expect, it, vi } from "vitest";
import { OmniDraw, getRenderer, registerGroup, registerRenderer } from "./index";
import type { RenderContext } from "./index";
import { RecordingContext } from "./testing/recordingContext";
import { hostileVariants, renderProblem, renderRecorded } from "./testing/renderRecorded";

afterEach(() => vi.restoreAllMocks());

const seen: { config: unknown; context: RenderContext }[] = [];
registerRenderer("test:capture", (config, context) => {
  seen.push({ config, context });
});
const capture = () => {
  seen.length = 0;
  return seen;
};
registerRenderer("test:case", () => {});

describe("the renderer registry", () => {
  it("replaces a kind registered again and warns exactly once with the kind named", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const first = vi.fn();
    const second = vi.fn();
    registerRenderer("test:twice", first);
    expect(warn).not.toHaveBeenCalled();
    registerRenderer("test:twice", second);
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith('[OmniDraw] Renderer for kind "test:twice" is already registered and will be overwritten.');
    expect(getRenderer("test:twice")).toBe(second);
  });

  it.each(["constructor", "__proto__", "toString", "hasOwnProperty", "TEST:CASE"])("treats %s as an unknown kind", (kind) => {
    expect(getRenderer(kind)).toBeUndefined();
    const texts = renderRecorded({ kind }).texts().map((t) => t.text);
    expect(texts).toEqual(["⚠ 渲染失败", `未知图类型：${kind}`, "请检查 kind 是否已注册"]);
  });

  it("registers a group's kinds in the group's order and answers their ids in that order", () => {
    const kind = (id: string) => ({ id, render: vi.fn(), samples: { kind: id, samples: [{}] }, guide: { description: id, fields: {} } });
    const group = [kind("test:g3"), kind("test:g1"), kind("test:g2")];
    expect(registerGroup(group)).toEqual(["test:g3", "test:g1", "test:g2"]);
    for (const { id, render } of group) expect(getRenderer(id)).toBe(render);
  });
});

describe("OmniDraw.render", () => {
  it("hands the renderer the drawing area in CSS pixels: 1200 × 800 at dpr 2 is 600 × 400", () => {
    const seen = capture();
    const ctx = renderRecorded({ kind: "test:capture" }, { width: 600, height: 400, dpr: 2 });
    expect(ctx.canvas).toMatchObject({ width: 1200, height: 800 });
    expect(seen[0].context).toMatchObject({ width: 600, height: 400 });
    expect(seen[0].context.coord2D).toBeUndefined();
    expect(ctx.calls[0]).toMatchObject({ op: "clearRect", rect: [0, 0, 600, 400] });
  });

  it.each([
    ["absent", undefined, {}],
    ["null", null, {}],
    ["false", false, false],
    ["zero", 0, 0],
  ])("passes a config that is %s as %j", (_label, config, expected) => {
    const seen = capture();
    renderRecorded({ kind: "test:capture", config });
    expect(seen[0].config).toEqual(expected);
  });

  it("draws the unknown-kind lines in red, centred, 22 px apart", () => {
    const texts = renderRecorded({ kind: "a_b" }, { width: 800, height: 600 }).texts();
    expect(texts.map((t) => [t.text, t.x, t.y])).toEqual([
      ["⚠ 渲染失败", 400, 278],
      ["未知图类型：a_b", 400, 300],
      ["请检查 kind 是否已注册", 400, 322],
    ]);
    for (const text of texts) {
      expect(text).toMatchObject({ color: "#dc2626", fontSize: 14, align: "center", baseline: "middle" });
      expect(text.font).toContain("'PingFang SC'");
    }
  });

  it("paints the background, grid and axes before the diagram, and passes the viewport and camera on", () => {
    const seen = capture();
    const camera = { mode: "isometric" };
    const ctx = renderRecorded(
      { kind: "test:capture" },
      {
        width: 400,
        height: 300,
        options: {
          background: "#ffffff",
          viewport: { xRange: [0, 10], yRange: [0, 10] },
          showGrid: true,
          showAxes: true,
          axesOptions: { origin: [200, 150], step: 25, canvasWidth: 400, canvasHeight: 300 },
          camera,
        },
      },
    );
    expect(ctx.calls[1]).toMatchObject({ op: "fillRect", rect: [0, 0, 400, 300], state: { fillStyle: "#ffffff" } });
    // The grid takes the axes' origin and step: step 25 gives majors every 125 px.
    const majors = ctx.paints("stroke").find((call) => call.state.lineWidth === 1.25);
    const verticalXs = majors!.path!.filter((p) => p.op === "moveTo" && p.args[1] === 0).map((p) => p.args[0]);
    expect(verticalXs).toEqual([75.5, 200.5, 325.5]);
    expect(ctx.texts().some((t) => t.text === "O")).toBe(true);
    expect(seen[0].context.camera).toBe(camera);
    expect(seen[0].context.coord2D?.toPixel([10, 10])).toEqual([400, 0]);
  });

  it("does nothing on a canvas without a 2-D context", () => {
    const renderer = vi.fn();
    registerRenderer("test:nocontext", renderer);
    OmniDraw.render({ kind: "test:nocontext" }, { width: 10, height: 10, getContext: () => null });
    expect(renderer).not.toHaveBeenCalled();
  });

  it("lets a renderer's throw reach the caller", () => {
    registerRenderer("test:throws", () => {
      throw new Error("boom");
    });
    expect(() => renderRecorded({ kind: "test:throws" })).toThrow("boom");
  });

  it.each([
    ["no document", null],
    ["a kind that is not text", { kind: 42 }],
    ["an unusable grid step", { kind: "x" }],
  ])("draws %s safely", (_label, diagram) => {
    expect(
      renderProblem(diagram as never, {
        options: { showGrid: true, gridOptions: { step: -1, minorEvery: 0 }, showAxes: true, axesOptions: { origin: [1, 1], step: 0 } },
      }),
    ).toBeUndefined();
  });
});

describe("the recording context", () => {
  it("throws on a negative radius as a real context does", () => {
    const ctx = new RecordingContext();
    expect(() => ctx.arc(0, 0, -1, 0, 1)).toThrow(/negative/);
    expect(() => ctx.ellipse(0, 0, 1, -1, 0, 0, 1)).toThrow(/negative/);
  });

  it("stops a renderer that never ends drawing", () => {
    registerRenderer("test:endless", (_config, { ctx }) => {
      for (;;) ctx.lineTo(0, 0);
    });
    expect(renderProblem({ kind: "test:endless" }, { maxOperations: 5000 })).toMatch(/more than 5000 drawing calls/);
  });

  it("finds the hostile variant that an unguarded renderer trips over", () => {
    registerRenderer("test:unguarded", (config, { ctx }) => {
      const { items } = config as { items: { r: number }[] };
      for (const item of items) ctx.arc(0, 0, item.r, 0, 1);
    });
    const failing = hostileVariants({ items: [{ r: 5 }] })
      .filter(([, config]) => renderProblem({ kind: "test:unguarded", config }, { maxOperations: 5000 }) !== undefined)
      .map(([label]) => label);
    expect(failing).toEqual(expect.arrayContaining(["config = null", "items = zero", "items[0].r = negative", "items with 100000 items"]));
    expect(failing).not.toContain("items[0].r = huge number");
  });

  it("reports a save() left without restore()", () => {
    registerRenderer("test:unbalanced", (_config, { ctx }) => ctx.save());
    expect(renderProblem({ kind: "test:unbalanced" })).toBe("left 1 save() call(s) without restore()");
  });
});

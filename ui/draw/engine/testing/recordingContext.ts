// A 2-D drawing context for tests that records what is drawn instead of
// painting pixels. Path commands are collected per path; every fill, stroke
// and text records the path (or text) together with the drawing state at that
// moment, so a test can check geometry, colours, fonts and texts. It behaves
// like a real context where renderers could trip: negative radii throw,
// invalid line widths, dashes and alphas are ignored, save/restore nest, and
// text is measured deterministically (see `textWidth`).
//
// A drawing budget stops a renderer that loops without end: past
// `maxOperations` calls the context throws DrawingBudgetExceeded.

export interface PathCommand {
  op: "moveTo" | "lineTo" | "arc" | "arcTo" | "ellipse" | "rect" | "roundRect" | "quadraticCurveTo" | "bezierCurveTo" | "closePath";
  args: number[];
}

export interface DrawState {
  fillStyle: string | object;
  strokeStyle: string | object;
  lineWidth: number;
  lineCap: CanvasLineCap;
  lineJoin: CanvasLineJoin;
  lineDash: number[];
  font: string;
  textAlign: CanvasTextAlign;
  textBaseline: CanvasTextBaseline;
  globalAlpha: number;
  /** The current transform as [a, b, c, d, e, f]. */
  transform: [number, number, number, number, number, number];
}

export interface DrawCall {
  op: "fill" | "stroke" | "fillRect" | "strokeRect" | "clearRect" | "fillText" | "strokeText" | "drawImage" | "clip";
  state: DrawState;
  /** The current path, for fill, stroke and clip. */
  path?: PathCommand[];
  /** For fillRect, strokeRect and clearRect: x, y, w, h. */
  rect?: [number, number, number, number];
  text?: string;
  x?: number;
  y?: number;
}

export interface DrawnText {
  text: string;
  x: number;
  y: number;
  font: string;
  /** The px size taken from the font. */
  fontSize: number;
  color: string | object;
  align: CanvasTextAlign;
  baseline: CanvasTextBaseline;
}

export class DrawingBudgetExceeded extends Error {
  constructor(limit: number) {
    super(`the renderer made more than ${limit} drawing calls; it probably loops without end`);
    this.name = "DrawingBudgetExceeded";
  }
}

const WIDE = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]|[\u{1f300}-\u{1faff}]/u;

/** The px size of a CSS font text, or 10 as a canvas assumes for an unusable one. */
export function fontSizeOf(font: string): number {
  const match = /(\d+(?:\.\d+)?)px/.exec(font);
  return match ? Number(match[1]) : 10;
}

/** Deterministic text width: 0.6 em per character, 1 em per CJK character or emoji. */
export function textWidth(text: string, font: string): number {
  const size = fontSizeOf(font);
  let width = 0;
  for (const char of text) width += WIDE.test(char) ? size : 0.6 * size;
  return width;
}

function indexSizeError(message: string): Error {
  const error = new Error(message);
  error.name = "IndexSizeError";
  return error;
}

const isFiniteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function initialState(): DrawState {
  return {
    fillStyle: "#000000",
    strokeStyle: "#000000",
    lineWidth: 1,
    lineCap: "butt",
    lineJoin: "miter",
    lineDash: [],
    font: "10px sans-serif",
    textAlign: "start",
    textBaseline: "alphabetic",
    globalAlpha: 1,
    transform: [1, 0, 0, 1, 0, 0],
  };
}

function multiply(m: DrawState["transform"], n: DrawState["transform"]): DrawState["transform"] {
  const [a, b, c, d, e, f] = m;
  const [a2, b2, c2, d2, e2, f2] = n;
  return [a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2, a * e2 + c * f2 + e, b * e2 + d * f2 + f];
}

export class RecordingContext {
  readonly calls: DrawCall[] = [];
  /** Every method called, in order, with its arguments. */
  readonly log: { method: string; args: unknown[] }[] = [];
  canvas: { width: number; height: number };
  imageSmoothingEnabled = true;
  imageSmoothingQuality: ImageSmoothingQuality = "low";
  globalCompositeOperation: GlobalCompositeOperation = "source-over";
  shadowColor = "rgba(0, 0, 0, 0)";
  shadowBlur = 0;
  shadowOffsetX = 0;
  shadowOffsetY = 0;
  miterLimit = 10;
  lineDashOffset = 0;
  private state: DrawState = initialState();
  private stack: DrawState[] = [];
  private path: PathCommand[] = [];
  private operations = 0;

  constructor(canvas: { width: number; height: number } = { width: 300, height: 150 }, readonly maxOperations = 200_000) {
    this.canvas = canvas;
  }

  /** How deep save() calls nest right now: 0 after balanced drawing. */
  get depth(): number {
    return this.stack.length;
  }

  private count(method: string, args: unknown[]): void {
    this.operations += 1;
    if (this.operations > this.maxOperations) throw new DrawingBudgetExceeded(this.maxOperations);
    this.log.push({ method, args });
  }

  private snapshot(): DrawState {
    return { ...this.state, lineDash: [...this.state.lineDash], transform: [...this.state.transform] };
  }

  private record(call: Omit<DrawCall, "state">): void {
    this.calls.push({ ...call, state: this.snapshot() });
  }

  private addPath(op: PathCommand["op"], args: number[]): void {
    this.count(op, args);
    this.path.push({ op, args });
  }

  // Drawing state.
  get fillStyle(): string | object {
    return this.state.fillStyle;
  }
  set fillStyle(value: string | object) {
    if (typeof value === "string" || (typeof value === "object" && value !== null)) this.state.fillStyle = value;
  }
  get strokeStyle(): string | object {
    return this.state.strokeStyle;
  }
  set strokeStyle(value: string | object) {
    if (typeof value === "string" || (typeof value === "object" && value !== null)) this.state.strokeStyle = value;
  }
  get lineWidth(): number {
    return this.state.lineWidth;
  }
  set lineWidth(value: number) {
    if (isFiniteNumber(value) && value > 0) this.state.lineWidth = value;
  }
  get lineCap(): CanvasLineCap {
    return this.state.lineCap;
  }
  set lineCap(value: CanvasLineCap) {
    if (["butt", "round", "square"].includes(value)) this.state.lineCap = value;
  }
  get lineJoin(): CanvasLineJoin {
    return this.state.lineJoin;
  }
  set lineJoin(value: CanvasLineJoin) {
    if (["miter", "round", "bevel"].includes(value)) this.state.lineJoin = value;
  }
  get font(): string {
    return this.state.font;
  }
  set font(value: string) {
    if (typeof value === "string" && /\d(?:\.\d+)?px/.test(value)) this.state.font = value;
  }
  get textAlign(): CanvasTextAlign {
    return this.state.textAlign;
  }
  set textAlign(value: CanvasTextAlign) {
    if (["start", "end", "left", "right", "center"].includes(value)) this.state.textAlign = value;
  }
  get textBaseline(): CanvasTextBaseline {
    return this.state.textBaseline;
  }
  set textBaseline(value: CanvasTextBaseline) {
    if (["top", "hanging", "middle", "alphabetic", "ideographic", "bottom"].includes(value)) this.state.textBaseline = value;
  }
  get globalAlpha(): number {
    return this.state.globalAlpha;
  }
  set globalAlpha(value: number) {
    if (isFiniteNumber(value) && value >= 0 && value <= 1) this.state.globalAlpha = value;
  }
  setLineDash(segments: number[]): void {
    this.count("setLineDash", [segments]);
    if (!Array.isArray(segments) || segments.some((s) => !isFiniteNumber(s) || s < 0)) return;
    this.state.lineDash = segments.length % 2 === 1 ? [...segments, ...segments] : [...segments];
  }
  getLineDash(): number[] {
    return [...this.state.lineDash];
  }

  save(): void {
    this.count("save", []);
    this.stack.push(this.snapshot());
  }
  restore(): void {
    this.count("restore", []);
    const previous = this.stack.pop();
    if (previous) this.state = previous;
  }

  // Transforms.
  setTransform(a: number | DOMMatrix2DInit = 1, b = 0, c = 0, d = 1, e = 0, f = 0): void {
    this.count("setTransform", [a, b, c, d, e, f]);
    if (typeof a === "object") {
      this.state.transform = [a.a ?? 1, a.b ?? 0, a.c ?? 0, a.d ?? 1, a.e ?? 0, a.f ?? 0];
      return;
    }
    if ([a, b, c, d, e, f].every(isFiniteNumber)) this.state.transform = [a, b, c, d, e, f];
  }
  resetTransform(): void {
    this.count("resetTransform", []);
    this.state.transform = [1, 0, 0, 1, 0, 0];
  }
  getTransform(): { a: number; b: number; c: number; d: number; e: number; f: number } {
    const [a, b, c, d, e, f] = this.state.transform;
    return { a, b, c, d, e, f };
  }
  transform(a: number, b: number, c: number, d: number, e: number, f: number): void {
    this.count("transform", [a, b, c, d, e, f]);
    if ([a, b, c, d, e, f].every(isFiniteNumber)) this.state.transform = multiply(this.state.transform, [a, b, c, d, e, f]);
  }
  scale(x: number, y: number): void {
    this.count("scale", [x, y]);
    if (isFiniteNumber(x) && isFiniteNumber(y)) this.state.transform = multiply(this.state.transform, [x, 0, 0, y, 0, 0]);
  }
  translate(x: number, y: number): void {
    this.count("translate", [x, y]);
    if (isFiniteNumber(x) && isFiniteNumber(y)) this.state.transform = multiply(this.state.transform, [1, 0, 0, 1, x, y]);
  }
  rotate(angle: number): void {
    this.count("rotate", [angle]);
    if (isFiniteNumber(angle)) {
      const [cos, sin] = [Math.cos(angle), Math.sin(angle)];
      this.state.transform = multiply(this.state.transform, [cos, sin, -sin, cos, 0, 0]);
    }
  }

  // Paths.
  beginPath(): void {
    this.count("beginPath", []);
    this.path = [];
  }
  closePath(): void {
    this.addPath("closePath", []);
  }
  moveTo(x: number, y: number): void {
    this.addPath("moveTo", [x, y]);
  }
  lineTo(x: number, y: number): void {
    this.addPath("lineTo", [x, y]);
  }
  quadraticCurveTo(cx: number, cy: number, x: number, y: number): void {
    this.addPath("quadraticCurveTo", [cx, cy, x, y]);
  }
  bezierCurveTo(c1x: number, c1y: number, c2x: number, c2y: number, x: number, y: number): void {
    this.addPath("bezierCurveTo", [c1x, c1y, c2x, c2y, x, y]);
  }
  arc(x: number, y: number, radius: number, start: number, end: number, counterclockwise = false): void {
    if (radius < 0) throw indexSizeError(`The radius provided (${radius}) is negative.`);
    this.addPath("arc", [x, y, radius, start, end, counterclockwise ? 1 : 0]);
  }
  arcTo(x1: number, y1: number, x2: number, y2: number, radius: number): void {
    if (radius < 0) throw indexSizeError(`The radius provided (${radius}) is negative.`);
    this.addPath("arcTo", [x1, y1, x2, y2, radius]);
  }
  ellipse(x: number, y: number, rx: number, ry: number, rotation: number, start: number, end: number, ccw = false): void {
    if (rx < 0 || ry < 0) throw indexSizeError(`The radius provided (${rx < 0 ? rx : ry}) is negative.`);
    this.addPath("ellipse", [x, y, rx, ry, rotation, start, end, ccw ? 1 : 0]);
  }
  rect(x: number, y: number, w: number, h: number): void {
    this.addPath("rect", [x, y, w, h]);
  }
  roundRect(x: number, y: number, w: number, h: number, radii: number | number[] = 0): void {
    const list = Array.isArray(radii) ? radii : [radii];
    if (list.length < 1 || list.length > 4) throw new RangeError(`${list.length} radii provided; 1 to 4 are allowed.`);
    if (list.some((r) => typeof r === "number" && r < 0)) throw new RangeError("A radius provided is negative.");
    this.addPath("roundRect", [x, y, w, h, ...list.map(Number)]);
  }

  // Painting.
  fill(): void {
    this.count("fill", []);
    this.record({ op: "fill", path: [...this.path] });
  }
  stroke(): void {
    this.count("stroke", []);
    this.record({ op: "stroke", path: [...this.path] });
  }
  clip(): void {
    this.count("clip", []);
    this.record({ op: "clip", path: [...this.path] });
  }
  fillRect(x: number, y: number, w: number, h: number): void {
    this.count("fillRect", [x, y, w, h]);
    this.record({ op: "fillRect", rect: [x, y, w, h] });
  }
  strokeRect(x: number, y: number, w: number, h: number): void {
    this.count("strokeRect", [x, y, w, h]);
    this.record({ op: "strokeRect", rect: [x, y, w, h] });
  }
  clearRect(x: number, y: number, w: number, h: number): void {
    this.count("clearRect", [x, y, w, h]);
    this.record({ op: "clearRect", rect: [x, y, w, h] });
  }
  fillText(text: string, x: number, y: number): void {
    this.count("fillText", [text, x, y]);
    this.record({ op: "fillText", text: String(text), x, y });
  }
  strokeText(text: string, x: number, y: number): void {
    this.count("strokeText", [text, x, y]);
    this.record({ op: "strokeText", text: String(text), x, y });
  }
  measureText(text: string): TextMetrics {
    this.count("measureText", [text]);
    const size = fontSizeOf(this.state.font);
    const width = textWidth(String(text), this.state.font);
    return {
      width,
      actualBoundingBoxLeft: 0,
      actualBoundingBoxRight: width,
      actualBoundingBoxAscent: 0.8 * size,
      actualBoundingBoxDescent: 0.2 * size,
      fontBoundingBoxAscent: 0.8 * size,
      fontBoundingBoxDescent: 0.2 * size,
      emHeightAscent: 0.8 * size,
      emHeightDescent: 0.2 * size,
      hangingBaseline: 0.8 * size,
      alphabeticBaseline: 0,
      ideographicBaseline: -0.2 * size,
    };
  }
  drawImage(...args: unknown[]): void {
    this.count("drawImage", args);
    this.record({ op: "drawImage" });
  }
  createLinearGradient(x0: number, y0: number, x1: number, y1: number): RecordedGradient {
    this.count("createLinearGradient", [x0, y0, x1, y1]);
    return new RecordedGradient("linear", [x0, y0, x1, y1]);
  }
  createRadialGradient(x0: number, y0: number, r0: number, x1: number, y1: number, r1: number): RecordedGradient {
    if (r0 < 0 || r1 < 0) throw indexSizeError("The radius provided is negative.");
    this.count("createRadialGradient", [x0, y0, r0, x1, y1, r1]);
    return new RecordedGradient("radial", [x0, y0, r0, x1, y1, r1]);
  }
  isPointInPath(): boolean {
    return false;
  }

  // Views of what was drawn.

  /** Every text drawn with fillText, with its font, colour and alignment. */
  texts(): DrawnText[] {
    return this.calls
      .filter((call) => call.op === "fillText" || call.op === "strokeText")
      .map((call) => ({
        text: call.text ?? "",
        x: call.x ?? 0,
        y: call.y ?? 0,
        font: call.state.font,
        fontSize: fontSizeOf(call.state.font),
        color: call.op === "fillText" ? call.state.fillStyle : call.state.strokeStyle,
        align: call.state.textAlign,
        baseline: call.state.textBaseline,
      }));
  }

  /** The fill and stroke calls with their paths. */
  paints(op?: "fill" | "stroke"): DrawCall[] {
    return this.calls.filter((call) => (op ? call.op === op : call.op === "fill" || call.op === "stroke"));
  }

  /** Forgets what was drawn so far (state and nesting are kept). */
  clear(): void {
    this.calls.length = 0;
    this.log.length = 0;
    this.operations = 0;
  }
}

export class RecordedGradient {
  readonly stops: [number, string][] = [];
  constructor(
    readonly type: "linear" | "radial",
    readonly args: number[],
  ) {}
  addColorStop(offset: number, colour: string): void {
    if (!(offset >= 0 && offset <= 1)) throw indexSizeError(`The offset provided (${offset}) is outside the range (0.0, 1.0).`);
    // A real context throws on a colour it cannot parse.
    if (typeof colour !== "string" || !/^(#[0-9a-f]{3,8}|(rgb|rgba|hsl|hsla)\(.*\)|[a-z]+)$/i.test(colour.trim())) {
      const error = new Error(`The value provided ('${String(colour)}') could not be parsed as a color.`);
      error.name = "SyntaxError";
      throw error;
    }
    this.stops.push([offset, colour]);
  }
}

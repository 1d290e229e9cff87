// A circular gauge: an arc over a faint full circle, starting at the top.
const STROKE_WIDTH = 3.5;

export interface ProgressRingProps {
  /** Percent; values outside 0..100 are drawn as 0 or 100. */
  value: number;
  size?: number;
  color?: string;
}

export function ringArc(value: number, size: number) {
  const radius = (size - STROKE_WIDTH) / 2;
  const circumference = 2 * Math.PI * radius;
  const clamped = Math.min(100, Math.max(0, value));
  return { radius, circumference, offset: circumference - (clamped / 100) * circumference };
}

export function ProgressRing({ value, size = 48, color = "var(--brand-500)" }: ProgressRingProps) {
  const { radius, circumference, offset } = ringArc(value, size);
  const centre = size / 2;
  return (
    <svg width={size} height={size} viewBox={`0 0 ${size} ${size}`} style={{ transform: "rotate(-90deg)" }} aria-hidden="true" data-progress-ring="">
      <circle cx={centre} cy={centre} r={radius} fill="none" stroke="var(--border)" strokeWidth={STROKE_WIDTH} />
      <circle
        cx={centre}
        cy={centre}
        r={radius}
        fill="none"
        stroke={color}
        strokeWidth={STROKE_WIDTH}
        strokeLinecap="round"
        strokeDasharray={circumference}
        strokeDashoffset={offset}
        style={{ transition: "stroke-dashoffset 0.6s ease" }}
        data-ring-arc=""
      />
    </svg>
  );
}

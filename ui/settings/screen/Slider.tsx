import { useId } from "react";

export interface SliderProps {
  min: number;
  max: number;
  step: number;
  value: number;
  onChange: (value: number) => void;
  label?: string;
  "aria-label"?: string;
}

export function Slider({ min, max, step, value, onChange, label, "aria-label": ariaLabel }: SliderProps) {
  const id = useId();
  return (
    <div className="flex w-full flex-col gap-1.5">
      {label !== undefined && (
        <label htmlFor={id} className="text-sm font-medium text-text-secondary">
          {label}
        </label>
      )}
      <input
        id={id}
        type="range"
        min={min}
        max={max}
        step={step}
        value={value}
        aria-label={label === undefined ? ariaLabel : undefined}
        onChange={(event) => onChange(Number(event.target.value))}
        className="w-full cursor-pointer accent-brand-500"
      />
    </div>
  );
}

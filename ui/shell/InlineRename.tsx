import { useRef, useState } from "react";

export interface InlineRenameProps {
  initial: string;
  label: string;
  /** Takes the typed name, or refuses it (false) and the field stays. */
  onSubmit: (name: string) => boolean;
  onCancel: () => void;
}

/**
 * A name edited in place of its row's label: Enter keeps it, Escape cancels,
 * and leaving the field keeps a name that is taken and drops any other.
 */
export function InlineRename({ initial, label, onSubmit, onCancel }: InlineRenameProps) {
  const [value, setValue] = useState(initial);
  // The field goes when the edit ends; the blur of its removal must not end it again.
  const ended = useRef(false);
  return (
    <input
      autoFocus
      aria-label={label}
      value={value}
      onChange={(event) => setValue(event.target.value)}
      onClick={(event) => event.stopPropagation()}
      onFocus={(event) => event.target.select()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter") {
          event.preventDefault();
          if (onSubmit(value)) ended.current = true;
        } else if (event.key === "Escape") {
          event.preventDefault();
          ended.current = true;
          onCancel();
        }
      }}
      onBlur={() => {
        if (ended.current) return;
        ended.current = true;
        if (value.trim() === "" || !onSubmit(value)) onCancel();
      }}
      className="h-6 min-w-0 flex-1 rounded border border-brand-500 bg-bg-primary px-1 text-sm text-text-primary outline-none select-text"
    />
  );
}

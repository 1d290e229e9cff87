// The chat screen's header: the model picker and the token meter.
import { ChartColumn, Cpu } from "lucide-react";
import { useShallow } from "zustand/react/shallow";
import { settingsStore } from "../settings";

const DEFAULT_WINDOW = 4096;

export function ChatHeader({ tokens }: { tokens: number }) {
  const { models, activeModelId, setActiveModel } = settingsStore(
    useShallow((s) => ({ models: s.models, activeModelId: s.activeModelId, setActiveModel: s.setActiveModel })),
  );
  const enabled = models.filter((m) => m.enabled);
  const active = models.find((m) => m.id === activeModelId);
  const window = active?.contextWindow || DEFAULT_WINDOW;
  const fill = window > 0 ? Math.min(100, (tokens / window) * 100) : 0;

  return (
    <header className="flex h-10 shrink-0 items-center justify-between border-b border-border px-4">
      <label className="flex items-center gap-2 text-sm text-text-secondary">
        <Cpu className="size-4" aria-hidden="true" />
        <select
          aria-label="模型"
          className="rounded-md bg-transparent py-0.5 text-sm text-text-primary outline-none"
          value={enabled.length > 0 ? (activeModelId ?? "") : ""}
          onChange={(event) => {
            if (event.target.value) setActiveModel(event.target.value);
          }}
        >
          {enabled.length === 0 ? (
            <option value="">未配置模型</option>
          ) : (
            <>
              {!enabled.some((m) => m.id === activeModelId) && <option value="" disabled hidden />}
              {enabled.map((m) => (
                <option key={m.id} value={m.id}>
                  {m.name}
                </option>
              ))}
            </>
          )}
        </select>
      </label>
      <div className="flex items-center gap-2 text-xs text-text-tertiary">
        <ChartColumn className="size-4" aria-hidden="true" />
        <span data-token-meter="">{`${tokens} / ${window} tokens`}</span>
        {window > 0 && (
          <div className="h-1.5 w-16 overflow-hidden rounded-full bg-bg-tertiary">
            <div className="h-full rounded-full bg-brand-500" style={{ width: `${fill}%` }} />
          </div>
        )}
      </div>
    </header>
  );
}

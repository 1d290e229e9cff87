// The tools screen at "/tools": one launcher card per study tool.
import { useNavigate } from "react-router";
import { ArrowRight, Sparkles } from "lucide-react";
import { PageTransition } from "../kit";
import { cx } from "../kit/cx";
import { TOOL_CARDS, type ToolCard } from "./toolCards";

function ToolButton({ card, onOpen }: { card: ToolCard; onOpen: (route: string) => void }) {
  const Icon = card.icon;
  const { route } = card;
  const open = card.available && route !== null ? () => onOpen(route) : undefined;
  return (
    <button
      type="button"
      disabled={!open}
      onClick={open}
      data-tool={card.label}
      className={cx(
        "group flex items-center gap-3 rounded-xl border border-border bg-card p-4 text-left transition-[transform,box-shadow,border-color] duration-200",
        open ? "cursor-pointer hover:-translate-y-0.5 hover:border-brand-500/30 hover:shadow-md" : "cursor-not-allowed opacity-50",
      )}
    >
      <span className="flex size-10 shrink-0 items-center justify-center rounded-lg text-white" style={{ background: `linear-gradient(to bottom right, ${card.gradient[0]}, ${card.gradient[1]})` }}>
        <Icon size={18} aria-hidden="true" />
      </span>
      <span className="min-w-0 flex-1">
        <span className="flex items-center gap-2">
          <span className="font-bold text-text-primary">{card.label}</span>
          {!card.available && <span className="rounded bg-bg-tertiary px-1.5 text-[0.625rem] leading-4 text-text-secondary">即将上线</span>}
        </span>
        <span className="mt-0.5 block text-xs text-text-secondary">{card.description}</span>
      </span>
      {open && <ArrowRight size={16} className="shrink-0 text-text-muted opacity-0 transition-opacity group-hover:opacity-100" aria-hidden="true" />}
    </button>
  );
}

export function ToolsPage() {
  const navigate = useNavigate();
  return (
    <PageTransition>
      <div className="h-full overflow-y-auto" data-screen="tools">
        <div className="mx-auto max-w-3xl p-6">
          <header className="mb-6 flex items-center gap-3">
            <span className="flex size-9 items-center justify-center rounded-lg bg-gradient-to-br from-brand-400 to-brand-600 text-white">
              <Sparkles size={18} aria-hidden="true" />
            </span>
            <div>
              <h1 className="text-lg font-bold text-text-primary">学习工具</h1>
              <p className="text-xs text-text-muted">强大的学习辅助工具，提升学习效率</p>
            </div>
          </header>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
            {TOOL_CARDS.map((card) => (
              <ToolButton key={card.label} card={card} onOpen={(route) => navigate(route)} />
            ))}
          </div>
        </div>
      </div>
    </PageTransition>
  );
}

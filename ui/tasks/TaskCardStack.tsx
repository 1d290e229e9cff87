import { useLayoutEffect, useRef, useState } from "react";
import { ArrowRight, Eye } from "lucide-react";
import {
  CARD_HEIGHT,
  CARD_OVERLAP,
  CARD_RADIUS,
  CARD_TRANSITION,
  CARD_WIDTH,
  cardFace,
  cardGeometry,
  stackCapacity,
  VEIL_TRANSITION,
} from "./cardStackGeometry";
import type { Task } from "./types";
import { getTaskUrgencyColor, getTaskUrgencyLabel } from "./urgency";

// Finished cards are drawn in this grey rather than their urgency colour.
const FINISHED_GREY = "#8d8c87";

export interface TaskCardStackProps {
  tasks: readonly Task[];
  onJump: (task: Task) => void;
}

interface CardProps {
  task: Task;
  index: number;
  depth: number;
  selected: boolean;
  onPress: () => void;
  onJump: () => void;
}

function TaskCard({ task, index, depth, selected, onPress, onJump }: CardProps) {
  const finished = task.status === "done" || task.status === "archived";
  const color = finished ? FINISHED_GREY : getTaskUrgencyColor(task);
  const geometry = cardGeometry(depth, selected);
  return (
    <div
      role="button"
      tabIndex={0}
      aria-pressed={selected}
      data-card-depth={depth}
      onClick={onPress}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") onPress();
      }}
      className="relative shrink-0 cursor-pointer text-white"
      style={{
        width: CARD_WIDTH,
        height: CARD_HEIGHT,
        borderRadius: CARD_RADIUS,
        marginLeft: index === 0 ? 0 : CARD_OVERLAP,
        zIndex: selected ? 1000 : index + 1,
        transform: geometry.transform,
        opacity: geometry.opacity,
        boxShadow: geometry.boxShadow,
        transition: CARD_TRANSITION,
        background: cardFace(color, selected),
      }}
    >
      <div
        aria-hidden="true"
        className="absolute"
        style={{ top: -7, left: 16, width: 36, height: 14, borderRadius: "6px 6px 0 0", background: `linear-gradient(180deg, ${color}dd, ${color}99)` }}
      />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute inset-x-0 top-0"
        style={{ height: "55%", borderRadius: `${CARD_RADIUS}px ${CARD_RADIUS}px 0 0`, background: "linear-gradient(180deg, rgba(255,255,255,0.35), rgba(255,255,255,0))" }}
      />
      {!finished && !selected && (
        <div
          aria-hidden="true"
          data-card-sheet=""
          className="pointer-events-none absolute rounded-xl bg-white/15"
          style={{ top: 16, bottom: 8, left: 10, right: 2 }}
        />
      )}
      <div
        aria-hidden="true"
        className="pointer-events-none absolute inset-x-0 bottom-0"
        style={{ height: 8, borderRadius: `0 0 ${CARD_RADIUS}px ${CARD_RADIUS}px`, background: "rgba(0,0,0,0.18)" }}
      />
      {!selected && (
        <div
          aria-hidden="true"
          data-card-edge=""
          className="pointer-events-none absolute top-0 right-0 h-full"
          style={{ width: 4, borderRadius: `0 ${CARD_RADIUS}px ${CARD_RADIUS}px 0`, background: `linear-gradient(180deg, ${color}77, ${color}33)` }}
        />
      )}
      <div className="relative flex h-full flex-col p-3 pt-4">
        <div className="line-clamp-2 text-sm leading-snug font-semibold">{task.title}</div>
        <div className="mt-1 text-[0.625rem] opacity-90">{getTaskUrgencyLabel(task)}</div>
        {selected ? (
          <div className="mt-auto flex flex-col items-center gap-1 text-center">
            <div className="text-2xl leading-none font-bold">
              {task.progress}
              <span className="text-xs">%</span>
            </div>
            <div className="text-[0.625rem] opacity-90">完成度</div>
            <div className="h-1 w-full overflow-hidden rounded-full bg-white/30">
              <div className="h-full rounded-full bg-white" style={{ width: `${task.progress}%` }} />
            </div>
            <button
              type="button"
              onClick={(event) => {
                event.stopPropagation();
                onJump();
              }}
              className="mt-1 flex cursor-pointer items-center gap-1 rounded-md bg-white/25 px-2 py-0.5 text-[0.625rem] hover:bg-white/35"
            >
              {finished ? <Eye size={11} aria-hidden="true" /> : <ArrowRight size={11} aria-hidden="true" />}
              {finished ? "查看" : "进入任务"}
            </button>
          </div>
        ) : (
          <div className="mt-auto text-[0.625rem] opacity-80">{task.dueDate ? task.dueDate.slice(5, 10) : ""}</div>
        )}
      </div>
      <div
        aria-hidden="true"
        data-card-veil=""
        className="pointer-events-none absolute inset-0 bg-black"
        style={{ borderRadius: CARD_RADIUS, opacity: Number((1 - geometry.brightness).toFixed(4)), transition: VEIL_TRANSITION }}
      />
    </div>
  );
}

/**
 * The width of the element, read before the first paint and followed while
 * it changes; 0 where nothing lays it out.
 */
function useWidth() {
  const element = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const target = element.current;
    if (!target) return;
    setWidth(target.getBoundingClientRect().width);
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(([entry]) => setWidth(entry.contentRect.width));
    observer.observe(target);
    return () => observer.disconnect();
  }, []);
  return [element, width] as const;
}

/**
 * The tasks as a fanned stack of cards; the last card lies on top. As many
 * cards as the stack's width shows legibly are drawn, the top of the stack;
 * the tasks beneath them are counted.
 */
export function TaskCardStack({ tasks, onJump }: TaskCardStackProps) {
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [stack, width] = useWidth();
  const drawn = tasks.slice(Math.max(0, tasks.length - stackCapacity(width)));
  const beneath = tasks.length - drawn.length;
  return (
    <div ref={stack} className="relative flex h-full items-end justify-center" style={{ paddingBottom: 14 }} data-card-stack="">
      {tasks.length === 0 ? (
        <div className="flex h-full items-center justify-center text-sm text-text-tertiary">暂无任务</div>
      ) : (
        <>
          <div
            aria-hidden="true"
            className="pointer-events-none absolute"
            style={{
              bottom: 8,
              left: "12.5%",
              width: "75%",
              height: 24,
              background: "radial-gradient(ellipse at center, rgba(0,0,0,0.15) 0%, rgba(0,0,0,0) 70%)",
            }}
          />
          {beneath > 0 && (
            <div className="absolute top-0 left-0 text-xs text-text-muted" data-stack-beneath={beneath}>
              另有 {beneath} 个任务
            </div>
          )}
          {drawn.map((task, index) => (
            <TaskCard
              key={task.id}
              task={task}
              index={index}
              depth={drawn.length - 1 - index}
              selected={task.id === selectedId}
              onPress={() => setSelectedId((current) => (current === task.id ? null : task.id))}
              onJump={() => onJump(task)}
            />
          ))}
        </>
      )}
    </div>
  );
}

import { useCallback, useMemo, useRef, useState } from "react";
import type { MouseEvent as ReactMouseEvent, ReactNode } from "react";
import { useLocation, useNavigate } from "react-router";
import { useStore } from "zustand";
import {
  Archive, BookOpen, ChevronDown, ChevronRight, Ellipsis, EllipsisVertical, Folder, FolderOpen, House,
  MessageCirclePlus, MessageSquare, Pencil, Pin, Plus, Sparkles, Trash,
} from "lucide-react";
import type { LucideIcon } from "lucide-react";
import { settingsStore, themeStore } from "../settings";
import { chatPathForTask, groupTasksByCategory, useListedTasks, useListedTasksStatus, useTaskMenuActions, type ListedTask } from "../tasks";
import { cx } from "../kit/cx";
import { ConfirmDialog } from "./ConfirmDialog";
import { ContextMenu } from "./ContextMenu";
import type { ContextMenuItem } from "./ContextMenu";
import { InlineRename } from "./InlineRename";
import { SIDEBAR_WIDTH } from "./layoutSizes";
import {
  archiveCategoryQuestion,
  deleteCategoryQuestion,
  deleteTaskQuestion,
  NOTHING_TO_ARCHIVE,
  UNAVAILABLE,
} from "./sidebarTexts";
import { UserMenu } from "./UserMenu";

type OpenMenu =
  | { kind: "category"; category: string; members: readonly ListedTask[]; x: number; y: number }
  | { kind: "task"; task: ListedTask; x: number; y: number };

type Renaming = { kind: "category"; category: string } | { kind: "task"; id: string };

interface Confirmation {
  title: string;
  message: string;
  confirmLabel: string;
  run: () => Promise<boolean>;
}

interface NavEntryProps {
  icon: LucideIcon;
  label: string;
  active: boolean;
  onClick: () => void;
}

function NavEntry({ icon: Icon, label, active, onClick }: NavEntryProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-current={active ? "page" : undefined}
      className={cx(
        "flex h-8 w-full cursor-pointer items-center gap-2 rounded-lg px-2 text-left text-sm hover:bg-bg-secondary",
        active ? "font-medium text-brand-600" : "text-text-secondary",
      )}
    >
      <Icon size={15} aria-hidden="true" />
      {label}
    </button>
  );
}

interface SmallButtonProps {
  label: string;
  onClick: (event: ReactMouseEvent) => void;
  className?: string;
  children: ReactNode;
}

/** A row's tool button; its click never reaches the row. */
function SmallButton({ label, onClick, className, children }: SmallButtonProps) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={(event) => {
        event.stopPropagation();
        onClick(event);
      }}
      className={cx(
        "flex size-5 shrink-0 cursor-pointer items-center justify-center rounded hover:bg-bg-tertiary",
        className,
      )}
    >
      {children}
    </button>
  );
}

/** The most task rows an open group lists; the tasks screen lists all of them. */
const GROUP_ROWS = 50;

/** The collapsible column beside the frame: navigation, the task list and the user menu. */
export function Sidebar() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const tasks = useListedTasks();
  const tasksStatus = useListedTasksStatus();
  const groups = useMemo(() => groupTasksByCategory(tasks), [tasks]);
  const darkMode = useStore(settingsStore, (s) => s.darkMode);
  // Through the theme store, so that switching here ends following the system.
  const toggleDark = useStore(themeStore, (s) => s.toggleDarkMode);

  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const [selectedTaskId, setSelectedTaskId] = useState<string | null>(null);
  const [hovered, setHovered] = useState<string | null>(null);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [userMenu, setUserMenu] = useState<{ right: number; top: number } | null>(null);
  const userButton = useRef<HTMLButtonElement>(null);

  const [renaming, setRenaming] = useState<Renaming | null>(null);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const actions = useTaskMenuActions();

  const closeMenu = useCallback(() => setMenu(null), []);
  const closeUserMenu = useCallback(() => setUserMenu(null), []);
  const endRename = () => setRenaming(null);

  const toggleGroup = (category: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (next.has(category)) next.delete(category);
      else next.add(category);
      return next;
    });

  const openTask = (task: ListedTask) => {
    setSelectedTaskId(task.id);
    navigate(chatPathForTask(task));
  };

  const toggleUserMenu = () => {
    if (userMenu) {
      setUserMenu(null);
      return;
    }
    const box = userButton.current?.getBoundingClientRect();
    if (box) setUserMenu({ right: box.right, top: box.top });
  };

  const showFilesUnavailable = () => actions.tell(UNAVAILABLE.files);

  const categoryItems = (category: string, members: readonly ListedTask[]): ContextMenuItem[] => {
    const ids = members.map((task) => task.id);
    const archivable = members.filter((task) => task.status !== "archived").map((task) => task.id);
    return [
      { label: "创建新任务", icon: Plus, action: () => navigate("/tasks") },
      { label: "文件管理", icon: FolderOpen, action: showFilesUnavailable },
      {
        label: "归档",
        icon: Archive,
        action: () =>
          archivable.length === 0
            ? actions.tell(NOTHING_TO_ARCHIVE)
            : setConfirmation({
                title: "归档分类",
                message: archiveCategoryQuestion(category, archivable.length),
                confirmLabel: "归档",
                run: () => actions.archiveTasks(archivable),
              }),
      },
      { label: "重命名", icon: Pencil, action: () => setRenaming({ kind: "category", category }) },
      {
        label: "删除",
        icon: Trash,
        danger: true,
        action: () =>
          setConfirmation({
            title: "删除分类",
            message: deleteCategoryQuestion(category, ids.length),
            confirmLabel: "删除",
            run: () => actions.deleteTasks(ids),
          }),
      },
    ];
  };

  const taskItems = (task: ListedTask): ContextMenuItem[] => [
    { label: "置顶任务", icon: Pin, action: () => actions.pin(tasks, task.id) },
    { label: "重命名", icon: Pencil, action: () => setRenaming({ kind: "task", id: task.id }) },
    {
      label: "删除",
      icon: Trash,
      danger: true,
      action: () =>
        setConfirmation({
          title: "删除任务",
          message: deleteTaskQuestion(task.title),
          confirmLabel: "删除",
          run: () => actions.deleteTask(task.id),
        }),
    },
  ];

  const menuItems: readonly ContextMenuItem[] =
    menu === null ? [] : menu.kind === "category" ? categoryItems(menu.category, menu.members) : taskItems(menu.task);

  const confirm = async (chosen: Confirmation) => {
    if (await chosen.run()) setConfirmation(null);
  };

  const renameCategory = (category: string, members: readonly ListedTask[], name: string) => {
    const taken = actions.renameCategory(
      members.map((task) => task.id),
      name,
    );
    if (!taken) return false;
    setExpanded((current) => {
      if (!current.has(category)) return current;
      const next = new Set(current);
      next.add(name.trim());
      return next;
    });
    endRename();
    return true;
  };

  const renameTask = (id: string, title: string) => {
    const taken = actions.renameTask(id, title);
    if (taken) endRename();
    return taken;
  };

  return (
    <aside className="flex h-full flex-col bg-bg-primary select-none" style={{ width: SIDEBAR_WIDTH }}>
      <div className="flex h-12 shrink-0 items-center gap-2 px-3">
        <span className="flex size-7 items-center justify-center rounded-lg bg-brand-solid text-white">
          <BookOpen size={16} aria-hidden="true" />
        </span>
        <span className="font-bold text-text-primary">学习工具</span>
      </div>

      <nav className="flex flex-col gap-0.5 px-2">
        <NavEntry icon={House} label="首页" active={pathname === "/home"} onClick={() => navigate("/home")} />
        <NavEntry icon={Plus} label="新建任务" active={false} onClick={() => navigate("/tasks")} />
        <NavEntry
          icon={MessageSquare}
          label="临时对话"
          active={pathname === "/chat" && selectedTaskId === null}
          onClick={() => navigate("/chat", { state: { newChat: true } })}
        />
        <NavEntry icon={Sparkles} label="学习工具" active={pathname === "/tools"} onClick={() => navigate("/tools")} />
      </nav>

      <div className="mt-4 min-h-0 flex-1 overflow-y-auto px-2">
        <div className="px-2 pb-1 text-[0.625rem] tracking-widest text-text-muted">任务列表</div>
        {tasksStatus !== null && <div className="px-2 py-1 text-xs text-text-tertiary">{tasksStatus}</div>}
        {groups.map(({ category, tasks: members }) => {
          const isOpen = expanded.has(category);
          const rowKey = `group:${category}`;
          const active = hovered === rowKey || (menu?.kind === "category" && menu.category === category);
          const holdsSelected = members.some((task) => task.id === selectedTaskId);
          return (
            <div key={category} role="group" aria-label={category}>
              <div
                role="button"
                tabIndex={0}
                aria-expanded={isOpen}
                onClick={() => toggleGroup(category)}
                onMouseEnter={() => setHovered(rowKey)}
                onMouseLeave={() => setHovered((h) => (h === rowKey ? null : h))}
                className={cx(
                  "flex h-8 cursor-pointer items-center gap-1.5 rounded-lg px-2 text-sm hover:bg-bg-secondary",
                  holdsSelected ? "bg-bg-secondary font-medium text-text-primary" : "text-text-secondary",
                )}
              >
                <span className="flex size-4 shrink-0 items-center justify-center" data-testid="group-icon">
                  {hovered === rowKey || isOpen ? (
                    isOpen ? (
                      <ChevronDown size={14} aria-hidden="true" />
                    ) : (
                      <ChevronRight size={14} aria-hidden="true" />
                    )
                  ) : (
                    <Folder size={14} aria-hidden="true" />
                  )}
                </span>
                {renaming?.kind === "category" && renaming.category === category ? (
                  <InlineRename
                    initial={category}
                    label="分类名称"
                    onSubmit={(name) => renameCategory(category, members, name)}
                    onCancel={endRename}
                  />
                ) : (
                  <span className="min-w-0 flex-1 truncate">{category}</span>
                )}
                {active && (
                  <>
                    <SmallButton
                      label="分类菜单"
                      onClick={(event) =>
                        setMenu({ kind: "category", category, members, x: event.clientX, y: event.clientY })
                      }
                    >
                      <Ellipsis size={14} />
                    </SmallButton>
                    <SmallButton
                      label="新建对话"
                      className="text-brand-500"
                      onClick={() => navigate(chatPathForTask(members[0]))}
                    >
                      <MessageCirclePlus size={14} />
                    </SmallButton>
                  </>
                )}
              </div>
              {isOpen &&
                members.slice(0, GROUP_ROWS).map((task) => {
                  const taskKey = `task:${task.id}`;
                  const showTools = hovered === taskKey;
                  return (
                    <div
                      key={task.id}
                      role="button"
                      tabIndex={0}
                      aria-current={task.id === selectedTaskId ? "true" : undefined}
                      onClick={() => openTask(task)}
                      onMouseEnter={() => setHovered(taskKey)}
                      onMouseLeave={() => setHovered((h) => (h === taskKey ? null : h))}
                      className={cx(
                        "group flex h-8 cursor-pointer items-center gap-1 rounded-lg pr-2 pl-3 text-sm",
                        task.id === selectedTaskId
                          ? "bg-bg-tertiary text-text-primary"
                          : "text-text-secondary hover:bg-bg-secondary",
                      )}
                    >
                      <SmallButton
                        label="置顶"
                        onClick={() => actions.pin(tasks, task.id)}
                        className={showTools ? "visible" : "invisible"}
                      >
                        <Pin size={12} />
                      </SmallButton>
                      {renaming?.kind === "task" && renaming.id === task.id ? (
                        <InlineRename
                          initial={task.title}
                          label="任务名称"
                          onSubmit={(title) => renameTask(task.id, title)}
                          onCancel={endRename}
                        />
                      ) : (
                        <span className="min-w-0 flex-1 truncate">{task.title}</span>
                      )}
                      {showTools && (
                        <>
                          <SmallButton
                            label="任务菜单"
                            onClick={(event) => setMenu({ kind: "task", task, x: event.clientX, y: event.clientY })}
                          >
                            <EllipsisVertical size={14} />
                          </SmallButton>
                          <SmallButton label="文件管理" onClick={showFilesUnavailable}>
                            <FolderOpen size={14} />
                          </SmallButton>
                        </>
                      )}
                    </div>
                  );
                })}
              {isOpen && members.length > GROUP_ROWS && (
                <button
                  type="button"
                  onClick={() => navigate("/tasks")}
                  className="flex h-8 w-full cursor-pointer items-center rounded-lg pr-2 pl-8 text-left text-xs text-text-muted hover:bg-bg-secondary"
                  data-group-more={members.length - GROUP_ROWS}
                >
                  另有 {members.length - GROUP_ROWS} 个任务，在任务页查看
                </button>
              )}
            </div>
          );
        })}
      </div>

      <div className="shrink-0 p-2">
        <button
          ref={userButton}
          type="button"
          onClick={toggleUserMenu}
          // The menu closes on presses outside it; this press toggles it instead.
          onMouseDown={(event) => event.nativeEvent.stopImmediatePropagation()}
          aria-expanded={userMenu !== null}
          className="flex w-full cursor-pointer items-center gap-2 rounded-lg px-2 py-1.5 hover:bg-bg-secondary"
        >
          <span
            className={cx(
              "flex size-7 items-center justify-center rounded-full text-sm font-bold text-white",
              "bg-gradient-to-br from-brand-400 to-brand-600",
            )}
          >
            我
          </span>
          <span className="text-sm text-text-primary">学习者</span>
        </button>
      </div>

      {menu && <ContextMenu x={menu.x} y={menu.y} items={menuItems} onClose={closeMenu} />}
      {confirmation && (
        <ConfirmDialog
          title={confirmation.title}
          message={confirmation.message}
          confirmLabel={confirmation.confirmLabel}
          onConfirm={() => void confirm(confirmation)}
          onClose={() => setConfirmation(null)}
        />
      )}
      {userMenu && (
        <UserMenu
          onClose={closeUserMenu}
          onUnavailable={actions.tell}
          darkMode={darkMode}
          onToggleDark={toggleDark}
          anchorRight={userMenu.right}
          anchorTop={userMenu.top}
        />
      )}
    </aside>
  );
}

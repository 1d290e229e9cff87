import { useRef } from "react";
import type { ReactNode } from "react";
import { useNavigate } from "react-router";
import { Bell, CircleQuestionMark, Globe, Moon, Settings, Sun } from "lucide-react";
import type { LucideIcon } from "lucide-react";
import { useStore } from "zustand";
import { cx } from "../kit/cx";
import { LANGUAGE_SETTING_PATH, settingsStore } from "../settings";
import { SIDEBAR_WIDTH } from "./layoutSizes";
import { UNAVAILABLE } from "./sidebarTexts";
import { useOutsidePress } from "./useOutsidePress";

export interface UserMenuProps {
  onClose: () => void;
  /** Tells that an entry has nothing behind it yet. */
  onUnavailable: (message: string) => void;
  darkMode: boolean;
  onToggleDark: () => void;
  /** The user button's right edge, in pixels from the window's left. */
  anchorRight: number;
  /** The user button's top edge, in pixels from the window's top. */
  anchorTop: number;
}

function Item({
  icon: Icon,
  label,
  right,
  onClick,
  tinted,
}: {
  icon: LucideIcon;
  label: string;
  right?: ReactNode;
  onClick?: () => void;
  tinted?: boolean;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onClick}
      className={cx(
        "flex cursor-pointer items-center gap-2.5 px-3 py-2 text-left text-sm text-text-primary hover:bg-bg-secondary",
        tinted ? "mx-1 w-[calc(100%-0.5rem)] rounded-lg bg-bg-secondary" : "w-full",
      )}
    >
      <Icon size={16} className="shrink-0 text-text-muted" aria-hidden="true" />
      <span className="flex-1">{label}</span>
      {right}
    </button>
  );
}

/** The menu above the user button at the bottom of the sidebar. */
// The menu ends where the user button ends and stands 8 px inside the sidebar's edges, clear of the window's edge.
const MENU_WIDTH = SIDEBAR_WIDTH - 16;

export function UserMenu({ onClose, onUnavailable, darkMode, onToggleDark, anchorRight, anchorTop }: UserMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const navigate = useNavigate();
  const english = useStore(settingsStore, (s) => s.language === "en");
  useOutsidePress(ref, onClose);
  const goTo = (path: string) => {
    navigate(path);
    onClose();
  };
  return (
    <div
      ref={ref}
      role="menu"
      aria-label="用户菜单"
      className="fixed z-50 rounded-xl border border-border bg-bg-primary py-1 shadow-[0_-4px_16px_rgba(0,0,0,0.08)]"
      style={{ width: MENU_WIDTH, left: anchorRight - MENU_WIDTH, bottom: window.innerHeight - anchorTop + 2 }}
    >
      <Item
        icon={Bell}
        label="消息"
        onClick={() => onUnavailable(UNAVAILABLE.messages)}
      />
      <div role="separator" className="my-1 border-t border-border" />
      <Item
        icon={Globe}
        label="语言"
        onClick={() => goTo(LANGUAGE_SETTING_PATH)}
        right={<span className="text-xs text-text-muted">{english ? "English" : "简体中文"} ›</span>}
      />
      <Item
        icon={darkMode ? Sun : Moon}
        label="主题"
        onClick={onToggleDark}
        right={<span className="text-xs text-text-muted">{darkMode ? "深色" : "亮色"} ›</span>}
      />
      <Item
        icon={Settings}
        label="设置"
        tinted
        onClick={() => goTo("/settings")}
      />
      <Item icon={CircleQuestionMark} label="报告问题" onClick={() => onUnavailable(UNAVAILABLE.report)} />
    </div>
  );
}

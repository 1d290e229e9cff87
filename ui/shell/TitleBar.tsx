import { useEffect, useState } from "react";
import type { ReactNode } from "react";
import { Copy, Minus, PanelLeftClose, PanelLeftOpen, Search, Square, X } from "lucide-react";
import { hide, isMaximized, minimize, toggleMaximize } from "../bridge/window";
import { cx } from "../kit/cx";

export interface TitleBarProps {
  sidebarCollapsed: boolean;
  onToggleSidebar: () => void;
  onSearchOpen: () => void;
}

// Window commands that fail change nothing and show nothing.
const ignore = () => {};

function BarButton({
  label,
  onClick,
  className,
  children,
}: {
  label: string;
  onClick: () => void;
  className: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      className={cx("flex h-9 cursor-pointer items-center justify-center text-text-secondary", className)}
    >
      {children}
    </button>
  );
}

/**
 * The frameless window's own title bar. The bar and its empty middle carry
 * the drag-region mark, so a press there moves the window and a double press
 * toggles maximise; the button groups carry the mark's "off" value.
 */
export function TitleBar({ sidebarCollapsed, onToggleSidebar, onSearchOpen }: TitleBarProps) {
  const [maximized, setMaximized] = useState(false);

  // Read once: a maximise by double press or by the system does not update the icon.
  useEffect(() => {
    let live = true;
    isMaximized().then((value) => {
      if (live) setMaximized(value === true);
    }, ignore);
    return () => {
      live = false;
    };
  }, []);

  const onToggleMaximize = () => {
    toggleMaximize().then(() => setMaximized((value) => !value), ignore);
  };

  return (
    <header data-drag-region="" className="flex h-9 shrink-0 items-center bg-bg-primary select-none">
      <div data-drag-region="false" className="flex items-center">
        <BarButton
          label={sidebarCollapsed ? "展开侧边栏" : "收起侧边栏"}
          onClick={onToggleSidebar}
          className="w-9 hover:bg-bg-secondary"
        >
          {sidebarCollapsed ? <PanelLeftOpen size={16} /> : <PanelLeftClose size={16} />}
        </BarButton>
        <BarButton label="搜索 (Ctrl+K)" onClick={onSearchOpen} className="w-9 hover:bg-bg-secondary">
          <Search size={16} />
        </BarButton>
      </div>
      <div data-drag-region="" data-testid="title-bar-drag" className="h-full flex-1" />
      <div data-drag-region="false" className="flex items-center">
        <BarButton label="最小化" onClick={() => minimize().catch(ignore)} className="w-10 hover:bg-bg-secondary">
          <Minus size={16} />
        </BarButton>
        <BarButton label={maximized ? "还原" : "最大化"} onClick={onToggleMaximize} className="w-10 hover:bg-bg-secondary">
          {maximized ? <Copy size={14} /> : <Square size={14} />}
        </BarButton>
        <BarButton
          label="关闭到托盘"
          onClick={() => hide().catch(ignore)}
          className="w-10 hover:bg-red-500 hover:text-white"
        >
          <X size={16} />
        </BarButton>
      </div>
    </header>
  );
}

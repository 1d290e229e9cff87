import { useCallback, useEffect, useState } from "react";
import type { ReactNode } from "react";
import { useLocation, useNavigate } from "react-router";
import { useStore } from "zustand";
import { NEW_NOTE_PATH } from "../notes";
import { settingsStore, themeStore } from "../settings";
import { NEW_TASK_PATH } from "../tasks";
import { clampFontSize, fontSizeForKey } from "./fontSize";
import { SIDEBAR_WIDTH } from "./layoutSizes";
import { MainFrame } from "./MainFrame";
import { SearchPalette } from "./SearchPalette";
import { shortcutFor } from "./shortcuts";
import { Sidebar } from "./Sidebar";
import { TitleBar } from "./TitleBar";

/**
 * The chrome around every screen, and the two display settings all screens
 * share: the root font size and the dark token set (the "dark" class on the
 * document element, which also reaches the kit's portals in <body>).
 */
export function AppLayout({ children }: { children?: ReactNode }) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const bare = pathname.startsWith("/onboarding");
  const fontSize = useStore(settingsStore, (s) => s.fontSize);
  const darkMode = useStore(settingsStore, (s) => s.darkMode);
  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);
  const closeSearch = useCallback(() => setSearchOpen(false), []);

  useEffect(() => {
    document.documentElement.style.fontSize = `${clampFontSize(fontSize)}px`;
  }, [fontSize]);

  useEffect(() => {
    document.documentElement.classList.toggle("dark", darkMode);
  }, [darkMode]);

  useEffect(() => {
    // The bindings as stored now: a binding recorded on the settings screen answers at once.
    const actions: Record<string, () => void> = {
      toggleTheme: () => themeStore.getState().toggleDarkMode(),
      toggleSidebar: () => setSidebarCollapsed((collapsed) => !collapsed),
      search: () => setSearchOpen(true),
      newTask: () => navigate(NEW_TASK_PATH),
      quickNote: () => navigate(NEW_NOTE_PATH),
    };
    const onKeyDown = (event: KeyboardEvent) => {
      const state = settingsStore.getState();
      const size = fontSizeForKey(event, state.fontSize);
      if (size !== null) {
        event.preventDefault();
        state.setFontSize(size);
        return;
      }
      const action = bare ? undefined : actions[shortcutFor(event, state.shortcuts) ?? ""];
      if (action) {
        event.preventDefault();
        action();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [bare, navigate]);

  if (bare) {
    return (
      <div data-testid="app-root" className="h-screen w-screen overflow-auto bg-bg-primary">
        {children}
      </div>
    );
  }

  return (
    <div data-testid="app-root" className="flex h-screen w-screen flex-col overflow-hidden bg-bg-primary text-text-primary">
      <TitleBar
        sidebarCollapsed={sidebarCollapsed}
        onToggleSidebar={() => setSidebarCollapsed((collapsed) => !collapsed)}
        onSearchOpen={() => setSearchOpen(true)}
      />
      <div className="flex min-h-0 flex-1">
        <div
          data-testid="sidebar-container"
          inert={sidebarCollapsed}
          className="shrink-0 overflow-hidden transition-[width] duration-200 ease-in-out"
          style={{ width: sidebarCollapsed ? 0 : SIDEBAR_WIDTH }}
        >
          <Sidebar />
        </div>
        <div className="min-w-0 flex-1 pr-2 pb-2">
          <MainFrame>{children}</MainFrame>
        </div>
      </div>
      <SearchPalette isOpen={searchOpen} onClose={closeSearch} />
    </div>
  );
}

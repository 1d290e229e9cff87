import { useCallback, useEffect, useState } from "react";
import { Card, InlineToast, PageTransition, type InlineToastType } from "../../kit";
import { AboutPanel } from "../../update";
import { settingsStore } from "../settingsStore";
import { DataSection } from "./DataSection";
import { FontSection, LanguageBoardSection, ThemeColorSection, ThemeModeSection } from "./AppearanceSections";
import { ModelSection } from "./ModelSection";
import { ShortcutSection } from "./ShortcutSection";
import { SyncSection } from "./SyncSection";
import { SystemSection } from "./SystemSection";
import { WeakPointSection } from "./WeakPointSection";

/** The screen of "/settings": every setting and the configured AI models. */
export function SettingsPage() {
  const loadError = settingsStore((state) => state.loadError);
  // Each message gets its own toast, so that a repeated text is shown again for its full time.
  const [toast, setToast] = useState<{ message: string; type: InlineToastType; visible: boolean; shown: number }>({
    message: "",
    type: "info",
    visible: false,
    shown: 0,
  });
  const notify = useCallback(
    (message: string, type: InlineToastType = "info") => setToast((current) => ({ message, type, visible: true, shown: current.shown + 1 })),
    [],
  );
  // Hides toast number `shown` only: the timer of a toast that a new message
  // is replacing may still run out before the new one is on screen.
  const hideToast = useCallback(
    (shown: number) => setToast((current) => (current.shown === shown ? { ...current, visible: false } : current)),
    [],
  );

  useEffect(() => {
    void settingsStore.getState().loadFromDB();
  }, []);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- the toast tells of a load error the settings store reports, once for each error
    if (loadError) notify(`数据加载失败：${loadError}`);
  }, [loadError, notify]);

  return (
    <PageTransition>
      <div className="flex h-full flex-col">
        <header className="flex h-10 shrink-0 items-center border-b border-border px-4">
          <h1 className="text-sm font-semibold text-text-primary">设置</h1>
        </header>
        <div className="min-h-0 flex-1 overflow-y-auto p-6">
          <Card className="mx-auto w-full max-w-[42rem] p-6">
            <div className="flex flex-col divide-y divide-border">
              <ModelSection notify={notify} />
              <SystemSection notify={notify} />
              <ThemeModeSection />
              <ThemeColorSection />
              <FontSection />
              <LanguageBoardSection />
              <ShortcutSection />
              <WeakPointSection />
              <DataSection notify={notify} />
              <SyncSection notify={notify} />
              <AboutPanel />
            </div>
          </Card>
        </div>
      </div>
      <InlineToast
        key={toast.shown}
        message={toast.message}
        type={toast.type}
        visible={toast.visible}
        onClose={() => hideToast(toast.shown)}
      />
    </PageTransition>
  );
}

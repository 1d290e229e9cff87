// The settings screen's last section: checking for updates and the update site.
import { Info, RefreshCw } from "lucide-react";
import { useState } from "react";
import { Button } from "../kit/Button";
import { Input } from "../kit/Input";
import { UpdateDialog } from "./UpdateDialog";
import { DEFAULT_SITE, updaterService } from "./updaterService";
import { updaterStore } from "./updaterStore";
import { useUpdater } from "./useUpdater";

export function AboutPanel() {
  const checking = updaterStore((s) => s.checkStatus === "checking");
  const { checkForUpdates } = useUpdater();
  const [site, setSite] = useState(() => updaterService.getSiteUrl());
  const [dialog, setDialog] = useState(false);

  const check = () => {
    void checkForUpdates();
    setDialog(true);
  };

  return (
    <section aria-label="关于与更新" className="flex flex-col gap-4 py-6 first:pt-0 last:pb-0" data-section="about">
      <div className="flex items-center gap-3">
        <span className="inline-flex size-8 shrink-0 items-center justify-center rounded-lg bg-brand-50 text-brand-600">
          <Info className="size-4" aria-hidden="true" />
        </span>
        <h2 className="text-base font-semibold text-text-primary">关于与更新</h2>
      </div>
      <Button variant="outlined" className="w-full" disabled={checking} onClick={check}>
        <RefreshCw className={`size-4 ${checking ? "animate-spin" : ""}`} aria-hidden="true" />
        {checking ? "检查中..." : "检查更新"}
      </Button>
      <div className="flex flex-col gap-1">
        <Input
          label="更新站点 URL"
          value={site}
          placeholder={`${DEFAULT_SITE}/stable`}
          onChange={(event) => {
            setSite(event.target.value);
            updaterService.setSiteUrl(event.target.value);
          }}
        />
        <p className="text-xs text-text-muted">检查更新与下载安装包的来源地址，修改后立即生效</p>
      </div>
      <UpdateDialog open={dialog} onClose={() => setDialog(false)} />
    </section>
  );
}

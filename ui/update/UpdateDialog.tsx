// The update dialog: the check's outcome, the release notes, the download's
// progress and what became of it.
import { AlertCircle, CheckCircle2, Download, Loader2, RefreshCw, XCircle } from "lucide-react";
import { useEffect, type ReactNode } from "react";
import { useShallow } from "zustand/react/shallow";
import { Button } from "../kit/Button";
import { Dialog } from "../kit/Dialog";
import type { DownloadProgress } from "./types";
import { updaterStore } from "./updaterStore";
import { useUpdater } from "./useUpdater";

const megabytes = (bytes: number) => (bytes / 1024 / 1024).toFixed(1);

function Progress({ progress, onCancel }: { progress: DownloadProgress | null; onCancel: () => void }) {
  const percent = progress?.percent ?? 0;
  const total = progress && progress.total > 0 ? megabytes(progress.total) : "?";
  return (
    <div className="flex flex-col gap-2" data-download-progress="">
      <div className="h-2 overflow-hidden rounded-full bg-bg-tertiary">
        <div className="h-full bg-brand-500 transition-[width]" style={{ width: `${percent}%` }} />
      </div>
      <div className="flex justify-between text-xs text-text-secondary">
        <span data-percent="">{`${percent.toFixed(1)}%`}</span>
        <span data-sizes="">{`${megabytes(progress?.loaded ?? 0)} / ${total} MB`}</span>
      </div>
      <div className="flex justify-end">
        <Button variant="outlined" onClick={onCancel}>
          取消下载
        </Button>
      </div>
    </div>
  );
}

// The dialog's buttons: "关闭" first, then the section's own action.
function CloseAnd({ onClose, children }: { onClose: () => void; children?: ReactNode }) {
  return (
    <div className="flex justify-end gap-2">
      <Button variant="ghost" onClick={onClose}>
        关闭
      </Button>
      {children}
    </div>
  );
}

function Heading({ icon, text, tone }: { icon: ReactNode; text: string; tone?: string }) {
  return (
    <div className={`flex items-center gap-2 font-medium ${tone ?? ""}`}>
      {icon}
      <span>{text}</span>
    </div>
  );
}

export function UpdateDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const state = updaterStore(
    useShallow((s) => ({
      checkStatus: s.checkStatus,
      downloadStatus: s.downloadStatus,
      currentVersion: s.currentVersion,
      info: s.remoteVersionInfo,
      progress: s.downloadProgress,
      error: s.errorMessage,
    })),
  );
  const { checkForUpdates, downloadAndInstall, cancelDownload, reset } = useUpdater();

  useEffect(() => {
    if (open && updaterStore.getState().checkStatus === "idle") void checkForUpdates();
  }, [open, checkForUpdates]);

  const close = () => {
    if (updaterStore.getState().downloadStatus === "downloading") return;
    reset();
    onClose();
  };
  const { checkStatus, downloadStatus, currentVersion, info, progress, error } = state;
  const download = () => void downloadAndInstall();

  return (
    <Dialog open={open} onClose={close} title="检查更新" size="md">
      <div className="flex flex-col gap-4 text-sm">
        {checkStatus === "checking" && (
          <div className="flex flex-col items-center gap-2 py-4 text-text-secondary">
            <Loader2 className="size-6 animate-spin text-brand-500" aria-hidden="true" />
            <span>正在检查更新...</span>
            {currentVersion && <span className="text-xs">{`当前版本：v${currentVersion}`}</span>}
          </div>
        )}
        {checkStatus === "update-available" && info && (
          <>
            <Heading icon={<CheckCircle2 className="size-5" aria-hidden="true" />} text="发现新版本" tone="text-success" />
            <p className="text-text-secondary">
              {`当前版本：v${currentVersion} → 最新版本：`}
              <span className="font-medium text-brand-ink">{`v${info.version}`}</span>
            </p>
            <div className="rounded-lg border border-border p-3">
              <div className="mb-1 text-xs font-medium text-text-secondary">更新说明</div>
              <div className="max-h-48 overflow-y-auto whitespace-pre-wrap text-text-primary">{info.releaseNotes}</div>
            </div>
            {downloadStatus === "downloading" ? (
              <Progress progress={progress} onCancel={cancelDownload} />
            ) : (
              downloadStatus !== "cancelled" &&
              downloadStatus !== "error" &&
              downloadStatus !== "completed" && (
                <div className="flex justify-end gap-2">
                  <Button variant="ghost" onClick={close}>
                    稍后再说
                  </Button>
                  <Button onClick={download}>
                    <Download className="size-4" aria-hidden="true" />
                    立即下载安装
                  </Button>
                </div>
              )
            )}
          </>
        )}
        {checkStatus === "latest" && (
          <>
            <Heading icon={<CheckCircle2 className="size-5 text-success" aria-hidden="true" />} text="已是最新版本" />
            <p className="text-text-secondary">{`当前版本：v${currentVersion}`}</p>
            <CloseAnd onClose={close} />
          </>
        )}
        {checkStatus === "error" && (
          <>
            <Heading icon={<AlertCircle className="size-5" aria-hidden="true" />} text="检查更新失败" tone="text-error" />
            <p className="text-text-secondary" role="alert">
              {error}
            </p>
            <CloseAnd onClose={close}>
              <Button variant="outlined" onClick={() => void checkForUpdates()}>
                <RefreshCw className="size-4" aria-hidden="true" />
                重试
              </Button>
            </CloseAnd>
          </>
        )}
        {downloadStatus === "error" && (
          <>
            <Heading icon={<AlertCircle className="size-5" aria-hidden="true" />} text="下载失败" tone="text-error" />
            <p className="break-all text-text-secondary" role="alert">
              {error}
            </p>
            <CloseAnd onClose={close}>
              <Button onClick={download}>
                <Download className="size-4" aria-hidden="true" />
                重试下载
              </Button>
            </CloseAnd>
          </>
        )}
        {downloadStatus === "cancelled" && (
          <>
            <Heading icon={<XCircle className="size-5 text-text-muted" aria-hidden="true" />} text="下载已取消" />
            <CloseAnd onClose={close}>
              <Button onClick={download}>
                <Download className="size-4" aria-hidden="true" />
                重新下载
              </Button>
            </CloseAnd>
          </>
        )}
        {downloadStatus === "completed" && (
          <>
            <Heading icon={<CheckCircle2 className="size-5 text-success" aria-hidden="true" />} text="下载完成" />
            <p className="text-text-secondary">安装程序即将启动，应用将退出...</p>
            <CloseAnd onClose={close} />
          </>
        )}
      </div>
    </Dialog>
  );
}

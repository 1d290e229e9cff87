import { Database, Download, FolderOpen, HardDrive, Trash2, Upload } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { clearAllData, countRows, inFolder, type DataCounts, type ImportMode } from "../../backup";
import { open as chooseFolder } from "../../bridge/dialog";
import { errorText } from "../../bridge/errorText";
import { appDataDir, documentDir } from "../../bridge/path";
import { announceDataReplaced, getDb } from "../../data";
import { Button, Dialog, Input } from "../../kit";
import { settingsStore } from "../settingsStore";
import { backupStatus, countLines, dataFailureText, importSuccessText, transferStatus, type AllowedFolders } from "./dataTexts";
import { Section } from "./Section";

const EXAMPLE_FOLDER = "quenlow-data";

type DialogName = "export" | "import" | "choice" | "overwrite" | "clear" | "clearConfirm";
type Busy = "backup" | "export" | "import" | "clear";

// The local rows when the import dialog opened; null when there are none or they could not be counted.
async function localCounts(): Promise<DataCounts | null> {
  try {
    const counts = await countRows(await getDb());
    return Object.values(counts).some((count) => count > 0) ? counts : null;
  } catch {
    return null;
  }
}

async function clearEverything(): Promise<void> {
  await clearAllData(await getDb());
  await settingsStore.getState().loadFromDB();
  await announceDataReplaced();
}

// The progress of the work a dialog started, beside its buttons: the
// dialog covers the panel's own status line, which says the same.
function ProgressLine({ text }: { text: string | null }) {
  return text ? <p className="text-xs text-text-tertiary">{text}</p> : null;
}

function Warning({ children }: { children: ReactNode }) {
  return <p className="rounded-lg border border-error/40 bg-error/10 p-3 text-sm text-error">{children}</p>;
}

function ChoiceButton(props: { number: string; title: string; description: string; disabled?: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      disabled={props.disabled}
      onClick={props.onClick}
      className="flex w-full items-center gap-3 rounded-lg border border-border p-3 text-left hover:bg-bg-secondary disabled:cursor-not-allowed disabled:opacity-50"
    >
      <span className="inline-flex size-7 shrink-0 items-center justify-center rounded-full bg-brand-50 text-sm font-semibold text-brand-600">
        {props.number}
      </span>
      <span className="min-w-0">
        <span className="block text-sm font-medium text-text-primary">{props.title}</span>
        <span className="block text-xs text-text-tertiary">{props.description}</span>
      </span>
    </button>
  );
}

function FolderDialog(props: {
  open: boolean;
  example: string;
  title: string;
  text: string;
  label: string;
  value: string;
  busy: boolean;
  progress: string | null;
  start: string;
  running: string;
  onChange: (value: string) => void;
  onChoose: () => void;
  onStart: () => void;
  onClose: () => void;
}) {
  return (
    <Dialog open={props.open} onClose={() => !props.busy && props.onClose()} title={props.title}>
      <div className="flex flex-col gap-4">
        <p className="text-sm text-text-secondary">{props.text}</p>
        <div className="flex items-end gap-2">
          <div className="min-w-0 flex-1">
            <Input
              label={props.label}
              placeholder={props.example}
              value={props.value}
              onChange={(event) => props.onChange(event.target.value)}
            />
          </div>
          <Button variant="outlined" disabled={props.busy} onClick={props.onChoose}>
            <FolderOpen size={16} aria-hidden="true" className="mr-1.5" />
            选择文件夹
          </Button>
        </div>
        {props.busy && <ProgressLine text={props.progress} />}
        <div className="flex justify-end gap-2">
          <Button variant="outlined" disabled={props.busy} onClick={props.onClose}>
            取消
          </Button>
          <Button disabled={props.busy || props.value.trim() === ""} onClick={props.onStart}>
            {props.busy ? props.running : props.start}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

/** The "数据管理" section: the backup card and the export, import and clear flows. */
export function DataSection({ notify }: { notify: (message: string) => void }) {
  const lastBackupAt = settingsStore((state) => state.lastBackupAt);
  const backupCount = settingsStore((state) => state.backupCount);
  const [busy, setBusy] = useState<Busy | null>(null);
  const [open, setOpen] = useState<ReadonlySet<DialogName>>(new Set());
  const [exportFolder, setExportFolder] = useState("");
  const [importFolder, setImportFolder] = useState("");
  const [counts, setCounts] = useState<DataCounts | null>(null);
  // What a running export or import is doing, shown in the status line.
  const [progress, setProgress] = useState<string | null>(null);
  const [allowed, setAllowed] = useState<AllowedFolders | null>(null);
  const example = allowed ? inFolder(allowed.documents, EXAMPLE_FOLDER) : "";
  // The folders the program may read and write; the folder fields start
  // with an example in the documents folder once the host has named it.
  useEffect(() => {
    let current = true;
    Promise.all([documentDir(), appDataDir()]).then(
      ([documents, appData]) => {
        if (!current) return;
        setAllowed({ documents, appData });
        const folder = inFolder(documents, EXAMPLE_FOLDER);
        setExportFolder((typed) => typed || folder);
        setImportFolder((typed) => typed || folder);
      },
      (error: unknown) => console.warn("[settings] documents folder unknown:", error),
    );
    return () => {
      current = false;
    };
  }, []);
  // The count started when the import dialog opened; the import waits for it.
  const counting = useRef<Promise<DataCounts | null>>(Promise.resolve(null));

  const show = (name: DialogName) => setOpen((current) => new Set(current).add(name));
  const hide = (...names: DialogName[]) =>
    setOpen((current) => new Set([...current].filter((name) => !names.includes(name))));
  const isOpen = (name: DialogName) => open.has(name);

  // Runs one data action with its button busy, then tells how it ended:
  // `done` (or what it makes of the action's result), or `failed` with the reason.
  async function perform<T>(name: Busy, action: () => Promise<T>, done: string | ((result: T) => string), failed: string) {
    setBusy(name);
    try {
      const result = await action();
      notify(typeof done === "string" ? done : done(result));
    } catch (error) {
      notify(dataFailureText(`${failed}：`, failed, error, allowed ?? undefined));
    } finally {
      setBusy(null);
      setProgress(null);
    }
  }

  // The system's folder chooser, opened at the folder typed so far or the example.
  async function choose(current: string, title: string, chosen: (folder: string) => void) {
    try {
      const folder = await chooseFolder({ directory: true, title, defaultPath: current.trim() || example || undefined });
      if (typeof folder === "string") chosen(folder);
    } catch (error) {
      notify(`无法打开文件夹选择窗口：${errorText(error)}。请直接输入目录路径`);
    }
  }

  function openExport() {
    setExportFolder((current) => current || example);
    show("export");
  }

  const backUp = () => perform("backup", () => settingsStore.getState().createBackupAction(), "备份创建成功", "备份失败");

  async function startExport() {
    if (exportFolder.trim() === "") return notify("请输入导出目录路径");
    const exportData = async () => {
      await settingsStore.getState().exportDataAction(exportFolder.trim(), (at) => setProgress(transferStatus("导出", at)));
      hide("export");
      setExportFolder("");
    };
    await perform("export", exportData, "数据导出成功", "导出失败");
  }

  function openImport() {
    setCounts(null);
    counting.current = localCounts();
    void counting.current.then(setCounts);
    setImportFolder((current) => current || example);
    show("import");
  }

  function runImport(mode: ImportMode) {
    const importData = async () => {
      setProgress("正在创建备份…");
      await settingsStore.getState().createBackupAction();
      const report = await settingsStore
        .getState()
        .importDataAction(importFolder.trim(), mode, (at) => setProgress(transferStatus("导入", at)));
      hide("import", "choice", "overwrite");
      setImportFolder("");
      return report;
    };
    return perform("import", importData, importSuccessText, "导入失败");
  }

  async function startImport() {
    if (importFolder.trim() === "") return notify("请输入导入目录路径");
    setBusy("import");
    const local = await counting.current;
    setCounts(local);
    if (local) {
      setBusy(null);
      show("choice");
    } else {
      await runImport("merge");
    }
  }

  function clear() {
    const clearData = async () => {
      await clearEverything();
      hide("clear", "clearConfirm");
    };
    return perform("clear", clearData, "数据已清除", "清除失败");
  }

  const importing = busy === "import";
  return (
    <Section icon={Database} title="数据管理">
      <div data-panel="backup" className="flex items-center justify-between gap-4 rounded-lg border border-border p-4">
        <div className="flex min-w-0 items-center gap-3">
          <HardDrive size={16} className="shrink-0 text-text-tertiary" aria-hidden="true" />
          <div className="min-w-0">
            <p className="text-sm font-medium text-text-primary">本地备份</p>
            <p className="text-xs text-text-tertiary" aria-live="polite">
              {progress ?? backupStatus(lastBackupAt, backupCount)}
            </p>
          </div>
        </div>
        <Button variant="outlined" size="sm" loading={busy === "backup"} onClick={() => void backUp()}>
          {busy === "backup" ? " 备份中..." : "立即备份"}
        </Button>
      </div>
      <div className="flex flex-wrap gap-2">
        <Button variant="outlined" disabled={busy !== null} onClick={openExport}>
          <Download size={16} aria-hidden="true" className="mr-1.5" />
          导出数据
        </Button>
        <Button variant="outlined" disabled={busy !== null} onClick={openImport}>
          <Upload size={16} aria-hidden="true" className="mr-1.5" />
          导入数据
        </Button>
        <Button variant="outlined" className="text-error" disabled={busy !== null} onClick={() => show("clear")}>
          <Trash2 size={16} aria-hidden="true" className="mr-1.5" />
          清除数据
        </Button>
      </div>

      <FolderDialog
        open={isOpen("export")}
        title="导出数据"
        text="将所有数据导出为目录结构（metadata.json + data/*.sql 文件）。 请输入导出目标目录的绝对路径。"
        label="导出目录路径"
        example={example}
        value={exportFolder}
        busy={busy === "export"}
        progress={progress}
        start="开始导出"
        running="导出中..."
        onChange={setExportFolder}
        onChoose={() => void choose(exportFolder, "选择导出目录", setExportFolder)}
        onStart={() => void startExport()}
        onClose={() => hide("export")}
      />

      <FolderDialog
        open={isOpen("import")}
        title="导入数据"
        text="从之前导出的目录导入数据。请输入包含 metadata.json 的目录路径。"
        label="导入目录路径"
        example={example}
        value={importFolder}
        busy={importing}
        progress={progress}
        start="开始导入"
        running="导入中..."
        onChange={setImportFolder}
        onChoose={() => void choose(importFolder, "选择导入目录", setImportFolder)}
        onStart={() => void startImport()}
        onClose={() => hide("import")}
      />

      <Dialog open={isOpen("choice")} onClose={() => !importing && hide("choice")} title="⚠️ 危险操作">
        <div className="flex flex-col gap-3">
          <p className="text-sm text-text-secondary">检测到本地已有数据：</p>
          <ul className="text-sm text-text-primary">
            {countLines(counts ?? ({} as DataCounts)).map((line) => (
              <li key={line}>{line}</li>
            ))}
          </ul>
          <p className="text-sm text-text-secondary">请选择导入方式：</p>
          <ChoiceButton
            number="1"
            title="合并（推荐）"
            description="保留双方数据，重复记录以导入数据为准"
            disabled={importing}
            onClick={() => void runImport("merge")}
          />
          <ChoiceButton
            number="2"
            title="完全覆盖"
            description="清空本地所有数据后导入（不可撤销）"
            disabled={importing}
            onClick={() => show("overwrite")}
          />
          <ChoiceButton number="3" title="取消" description="不执行任何操作" disabled={importing} onClick={() => hide("choice")} />
          {importing && <ProgressLine text={progress} />}
        </div>
      </Dialog>

      <Dialog open={isOpen("overwrite")} onClose={() => !importing && hide("overwrite")} title="⚠️ 再次确认">
        <div className="flex flex-col gap-4">
          <Warning>完全覆盖将删除本地所有数据，此操作不可撤销！</Warning>
          <p className="text-sm text-text-secondary">系统将先自动创建备份，然后清空本地数据并导入。确定继续吗？</p>
          {importing && <ProgressLine text={progress} />}
          <div className="flex justify-end gap-2">
            <Button variant="outlined" disabled={importing} onClick={() => hide("overwrite")}>
              取消
            </Button>
            <Button variant="danger" disabled={importing} onClick={() => void runImport("overwrite")}>
              {importing ? "执行中..." : "确认覆盖"}
            </Button>
          </div>
        </div>
      </Dialog>

      <Dialog open={isOpen("clear")} onClose={() => hide("clear")} title="清除数据">
        <div className="flex flex-col gap-4">
          <Warning>确定要清除所有数据吗？此操作不可撤销。</Warning>
          <p className="text-sm text-text-secondary">这将删除所有任务、笔记、聊天记录、练习记录等数据。建议先导出备份。</p>
          <div className="flex justify-end gap-2">
            <Button variant="outlined" onClick={() => hide("clear")}>
              取消
            </Button>
            <Button variant="danger" onClick={() => show("clearConfirm")}>
              继续清除
            </Button>
          </div>
        </div>
      </Dialog>

      <Dialog open={isOpen("clearConfirm")} onClose={() => busy !== "clear" && hide("clearConfirm")} title="⚠️ 再次确认">
        <div className="flex flex-col gap-4">
          <Warning>这将删除所有任务、笔记、聊天记录等数据，且不可恢复！</Warning>
          <div className="flex justify-end gap-2">
            <Button variant="outlined" disabled={busy === "clear"} onClick={() => hide("clearConfirm")}>
              取消
            </Button>
            <Button variant="danger" disabled={busy === "clear"} onClick={() => void clear()}>
              {busy === "clear" ? "清除中..." : "确认清除"}
            </Button>
          </div>
        </div>
      </Dialog>
    </Section>
  );
}

import { useEffect, useRef, useState } from "react";
import { Cloud, Eye, EyeOff } from "lucide-react";
import { errorText } from "../../bridge/errorText";
import { Button, Dialog, Input, localMinute, timeAgo } from "../../kit";
import { cx } from "../../kit/cx";
import type { ConnectionState, SyncStrategy } from "../../sync";
import { settingsStore } from "../settingsStore";
import { Section, SettingRow } from "./Section";
import { Slider } from "./Slider";
import { Toggle } from "./Toggle";

export interface SyncSectionProps {
  notify: (message: string) => void;
}

type TestState = "untested" | "testing" | ConnectionState;

const STRATEGIES: readonly { value: SyncStrategy; title: string; description: string; danger: boolean }[] = [
  { value: "merge", title: "合并（保留双方数据，推荐）", description: "本地和远程数据都将保留", danger: false },
  { value: "remote-overwrite", title: "用远程覆盖本地（本地数据将丢失！）", description: "远程数据将替换本地所有数据", danger: true },
  { value: "local-overwrite", title: "用本地覆盖远程（远程数据将丢失！）", description: "本地数据将替换远程所有数据", danger: true },
];

const CONFIRM_TEXTS: Record<Exclude<SyncStrategy, "merge">, string> = {
  "remote-overwrite": "此操作将用远程数据覆盖本地所有数据，本地数据将丢失且无法恢复！",
  "local-overwrite": "此操作将用本地数据覆盖远程所有数据，远程数据将丢失且无法恢复！",
};

const TEST_STATUS: Record<Exclude<TestState, "testing">, { text: string; className: string }> = {
  untested: { text: "未测试", className: "text-text-tertiary" },
  connected: { text: "已连接", className: "text-success" },
  empty: { text: "已连接（空仓库）", className: "text-success" },
  failed: { text: "连接失败", className: "text-error" },
};

const TEST_NOTICE: Record<ConnectionState, string> = {
  connected: "连接成功",
  empty: "连接成功：远程仓库为空，首次同步将写入本地数据",
  failed: "连接失败，请检查仓库地址和令牌",
};

function Spinner() {
  return <span aria-hidden="true" className="inline-block size-3 animate-spin rounded-full border-2 border-current border-t-transparent" />;
}

// How long a sync runs before its status line also tells the step it is at.
const PROGRESS_AFTER_MS = 1000;

// The step of a running sync, once it has run for more than a second.
function useLongSyncStep(busy: boolean): string | null {
  const step = settingsStore((state) => state.syncProgress);
  const [long, setLong] = useState(false);
  useEffect(() => {
    if (!busy) return undefined;
    const timer = setTimeout(() => setLong(true), PROGRESS_AFTER_MS);
    return () => {
      clearTimeout(timer);
      setLong(false);
    };
  }, [busy]);
  return busy && long ? step : null;
}

function StatusLine() {
  const status = settingsStore((state) => state.syncStatus);
  const error = settingsStore((state) => state.syncError);
  const lastSyncAt = settingsStore((state) => state.syncLastSyncAt);
  const step = useLongSyncStep(status === "pushing" || status === "pulling");
  return (
    <div className="flex flex-col gap-1 text-xs text-text-secondary" aria-live="polite">
      {status === "idle" && <p>状态：空闲</p>}
      {status === "pushing" && (
        <p className="flex items-center gap-1.5">
          <Spinner />
          同步中...
        </p>
      )}
      {status === "pulling" && <p>拉取中...</p>}
      {step && <p>{step}</p>}
      {status === "error" && error && <p className="text-error">错误：{error}</p>}
      {lastSyncAt && (
        <p>
          最后同步：{timeAgo(lastSyncAt)}（{localMinute(lastSyncAt)}）
        </p>
      )}
    </div>
  );
}

// Every change stores the typed token. Emptying the field never removes the
// stored token: it puts back the one stored before the typing began or, when
// there was none, what the field held before the erasing began. Only
// "清除令牌" removes it.
function TokenField({ notify }: SyncSectionProps) {
  const storedToken = settingsStore((state) => state.syncTokenEncoded);
  const [text, setText] = useState("");
  // The token stored when the typing began.
  const [before, setBefore] = useState("");
  // The field's text before the current run of erasing, while erasing.
  const erasedFrom = useRef("");
  const [shown, setShown] = useState(false);
  const save = (plain: string) => {
    settingsStore
      .getState()
      .setSyncToken(plain)
      .catch((error: unknown) => {
        const reason = errorText(error);
        console.warn("[settings] 保存访问令牌失败:", reason);
        notify(`保存访问令牌失败：${reason}`);
      });
  };
  const change = (value: string) => {
    if (text === "") setBefore(storedToken);
    if (value.length >= text.length) erasedFrom.current = "";
    else if (erasedFrom.current === "") erasedFrom.current = text;
    setText(value);
    if (value !== "") save(value);
    else if (before !== "") settingsStore.getState().restoreSyncToken(before);
    else save(erasedFrom.current);
  };
  const clear = () => {
    setText("");
    save("");
    notify("访问令牌已清除");
  };
  const stored = storedToken !== "";
  return (
    <div className="flex items-end gap-2">
      <Input
        label="访问令牌"
        type={shown ? "text" : "password"}
        value={text}
        autoComplete="off"
        placeholder={stored ? "已设置令牌（输入新令牌可替换）" : "ghp_xxxxxxxxxxxxxxxxxxxx"}
        onChange={(event) => change(event.target.value)}
      />
      <Button variant="ghost" size="icon" aria-label={shown ? "隐藏令牌" : "显示令牌"} onClick={() => setShown(!shown)}>
        {shown ? <EyeOff size={16} aria-hidden="true" /> : <Eye size={16} aria-hidden="true" />}
      </Button>
      {stored && text === "" && (
        <Button variant="ghost" onClick={clear}>
          清除令牌
        </Button>
      )}
    </div>
  );
}

function SyncFields({ notify }: SyncSectionProps) {
  const repoUrl = settingsStore((state) => state.syncRepoUrl);
  const hasToken = settingsStore((state) => state.syncTokenEncoded !== "");
  const branch = settingsStore((state) => state.syncBranch);
  const interval = settingsStore((state) => state.syncAutoInterval);
  const deviceName = settingsStore((state) => state.syncDeviceName);
  const status = settingsStore((state) => state.syncStatus);
  const [test, setTest] = useState<TestState>("untested");
  const [choosing, setChoosing] = useState(false);
  const [strategy, setStrategy] = useState<SyncStrategy>("merge");
  const [confirming, setConfirming] = useState(false);
  const store = settingsStore.getState;
  const configured = repoUrl.trim() !== "" && hasToken;
  const busy = status === "pushing" || status === "pulling";

  const testConnection = async () => {
    setTest("testing");
    try {
      const state = await store().testSyncConnection();
      setTest(state);
      notify(TEST_NOTICE[state]);
    } catch {
      setTest("failed");
      notify("连接失败");
    }
  };

  const syncNow = async () => {
    await store().syncPushAction();
    if (store().syncStatus === "error") {
      notify("同步失败");
      return;
    }
    await store().syncPullAction("merge");
    notify(store().syncStatus === "idle" ? "同步完成" : "同步失败");
  };

  const pullRemote = () => {
    if (store().syncLastSyncAt) void store().syncPullAction("merge");
    else setChoosing(true);
  };

  const runChosen = (chosen: SyncStrategy) => {
    setConfirming(false);
    setChoosing(false);
    void store().syncPullAction(chosen);
  };

  const shownStatus = test === "testing" ? null : TEST_STATUS[test];
  return (
    <div className="flex flex-col gap-4 rounded-lg border border-border p-4">
      <Input
        label="仓库地址"
        value={repoUrl}
        placeholder="https://github.com/username/quenlow-data.git"
        onChange={(event) => store().setSyncRepoUrl(event.target.value)}
      />
      <TokenField notify={notify} />
      <Input label="分支名" value={branch} placeholder="main" onChange={(event) => store().setSyncBranch(event.target.value)} />
      <div className="flex flex-col gap-2">
        <SettingRow title="自动同步间隔" description="0 = 仅手动同步">
          <span className="text-sm text-text-secondary">{interval === 0 ? "手动" : `${interval} 分钟`}</span>
        </SettingRow>
        <Slider min={0} max={60} step={5} value={interval} aria-label="自动同步间隔" onChange={(minutes) => store().setSyncAutoInterval(minutes)} />
        <div className="flex justify-between text-xs text-text-tertiary">
          <span>0</span>
          <span>60</span>
        </div>
      </div>
      <div className="flex flex-col gap-1.5">
        <p className="text-sm font-medium text-text-secondary">设备标识</p>
        <p className="rounded-lg bg-bg-secondary px-3 py-2 text-sm text-text-primary">{deviceName || "未设置"}</p>
      </div>
      <div className="flex items-center gap-3">
        <Button variant="outlined" loading={test === "testing"} disabled={!configured} onClick={() => void testConnection()}>
          {test === "testing" ? " 测试中..." : "测试连接"}
        </Button>
        {shownStatus && <span className={cx("text-sm", shownStatus.className)}>{shownStatus.text}</span>}
      </div>
      <div className="flex items-center gap-3">
        <Button loading={busy} disabled={!configured || busy} onClick={() => void syncNow()}>
          {busy ? " 同步中..." : "立即同步"}
        </Button>
        <Button variant="outlined" loading={status === "pulling"} disabled={!configured || busy} onClick={pullRemote}>
          {status === "pulling" ? " 拉取中..." : "拉取远程数据"}
        </Button>
      </div>
      <StatusLine />

      <Dialog open={choosing} onClose={() => setChoosing(false)} title="拉取远程数据" description="选择远程数据的合并策略">
        <div role="radiogroup" className="flex flex-col gap-2">
          {STRATEGIES.map((choice) => (
            <label key={choice.value} className="flex cursor-pointer items-start gap-3 rounded-lg border border-border p-3">
              <input
                type="radio"
                name="sync-strategy"
                className="mt-1"
                checked={strategy === choice.value}
                onChange={() => setStrategy(choice.value)}
              />
              <span>
                <span className={cx("block text-sm font-medium", choice.danger ? "text-error" : "text-text-primary")}>{choice.title}</span>
                <span className="block text-xs text-text-tertiary">{choice.description}</span>
              </span>
            </label>
          ))}
        </div>
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="ghost" onClick={() => setChoosing(false)}>
            取消
          </Button>
          {strategy === "merge" ? (
            <Button onClick={() => runChosen("merge")}>开始拉取</Button>
          ) : (
            <Button variant="danger" onClick={() => setConfirming(true)}>
              确认覆盖
            </Button>
          )}
        </div>
      </Dialog>

      <Dialog open={confirming && strategy !== "merge"} onClose={() => setConfirming(false)} title="⚠️ 再次确认">
        <p className="text-sm text-error">{strategy !== "merge" && CONFIRM_TEXTS[strategy]}</p>
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="ghost" onClick={() => setConfirming(false)}>
            取消
          </Button>
          <Button variant="danger" onClick={() => runChosen(strategy)}>
            确认，执行覆盖
          </Button>
        </div>
      </Dialog>
    </div>
  );
}

/** The git synchronisation settings: the switch, the repository and the sync buttons. */
export function SyncSection({ notify }: SyncSectionProps) {
  const enabled = settingsStore((state) => state.syncEnabled);
  const [asking, setAsking] = useState(false);
  const titleId = "setting-syncEnabled";
  const toggle = (on: boolean) => {
    if (on) setAsking(true);
    else settingsStore.getState().setSyncEnabled(false);
  };
  return (
    <Section icon={Cloud} title="云同步">
      <SettingRow title="开启云同步" description="通过 Git 仓库同步数据到云端" titleId={titleId}>
        <Toggle pressed={enabled} onChange={toggle} aria-labelledby={titleId} />
      </SettingRow>
      {enabled && <SyncFields notify={notify} />}
      <Dialog open={asking} onClose={() => setAsking(false)} title="⚠️ 危险操作">
        <p className="text-sm text-text-secondary">开启云同步后，数据将被推送到远程仓库。如果远程仓库已有数据，可能发生冲突或覆盖。</p>
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="ghost" onClick={() => setAsking(false)}>
            取消
          </Button>
          <Button
            onClick={() => {
              settingsStore.getState().setSyncEnabled(true);
              setAsking(false);
            }}
          >
            我已了解风险，继续
          </Button>
        </div>
      </Dialog>
    </Section>
  );
}

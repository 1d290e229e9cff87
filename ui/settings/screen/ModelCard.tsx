import { useEffect, useState, type MouseEvent } from "react";
import { Bot, ChevronDown, Eye, EyeOff, LoaderCircle, Trash2 } from "lucide-react";
import { errorText } from "../../bridge/errorText";
import { Button, Input } from "../../kit";
import { cx } from "../../kit/cx";
import { decodeKey, encodeKey } from "../../data/keyCodec";
import type { ConnectionStatus, ModelConfig, ModelPatch } from "../modelConfig";
import { probeModel } from "../probe";
import { settingsStore } from "../settingsStore";
import type { Notify } from "./Section";
import {
  DETECTION_FAILED,
  UNREADABLE_KEY,
  connectionTestText,
  detectionText,
  FAILURE_TEXT,
  formatTokens,
  modelFormProblem,
  type ModelForm,
} from "./modelTexts";

const STATUS_BADGES: Record<ConnectionStatus, { label: string; className: string; dot: string }> = {
  connected: { label: "已连接", className: "text-success", dot: "bg-success" },
  disconnected: { label: "已断连", className: "text-[#f59e0b]", dot: "bg-[#f59e0b]" },
  untested: { label: "未测试", className: "text-text-muted", dot: "bg-text-muted" },
};

const KEY_PLACEHOLDER = "sk-xxxxxxxxxxxxxxxxxxxxxxxx";
const EXPAND_MS = 300;

function draftOf(model: ModelConfig): ModelForm {
  // The stored key is never put back into a field: the draft's key is a replacement, empty until typed.
  return { name: model.name, modelName: model.modelName, baseUrl: model.baseUrl, apiKey: "" };
}

/**
 * The card's changes, trimmed as the add dialog trims them: a pasted space
 * would otherwise end up inside every request's address. An empty key field
 * keeps the stored key.
 */
async function patchOf(draft: ModelForm): Promise<ModelPatch> {
  const patch: ModelPatch = { name: draft.name.trim(), modelName: draft.modelName.trim(), baseUrl: draft.baseUrl.trim() };
  const key = draft.apiKey.trim();
  if (key !== "") patch.apiKeyEncoded = await encodeKey(key);
  return patch;
}

/** The outcome of a connection test: whether the server answered, and what to say. */
async function testConnection(model: ModelConfig): Promise<{ ok: boolean; text: string }> {
  let key: string;
  try {
    key = await decodeKey(model.apiKeyEncoded);
  } catch {
    return { ok: false, text: `❌ 连接失败：${UNREADABLE_KEY}` };
  }
  try {
    const result = await probeModel(model.baseUrl, key, model.modelName);
    return { ok: result.ok, text: connectionTestText(result) };
  } catch (error) {
    return { ok: false, text: `❌ 连接失败：${errorText(error, FAILURE_TEXT)}` };
  }
}

function hasSelectedText(): boolean {
  return (window.getSelection()?.toString() ?? "") !== "";
}

export interface ModelCardProps {
  model: ModelConfig;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onDelete: () => void;
  notify: Notify;
}

export function ModelCard({ model, open, onToggle, onClose, onDelete, notify }: ModelCardProps) {
  const [draft, setDraft] = useState<ModelForm>(() => draftOf(model));
  const [keyShown, setKeyShown] = useState(false);
  const [detecting, setDetecting] = useState(false);
  const [saving, setSaving] = useState(false);
  const [testing, setTesting] = useState(false);
  // The body stays in the page while it closes, so that the height animation can run.
  const [bodyShown, setBodyShown] = useState(open);

  useEffect(() => {
    if (open) {
      // eslint-disable-next-line react-hooks/set-state-in-effect -- opening the card refills the draft from the saved record, once per opening
      setDraft(draftOf(settingsStore.getState().models.find((entry) => entry.id === model.id) ?? model));
      setBodyShown(true);
      return;
    }
    const timer = setTimeout(() => setBodyShown(false), EXPAND_MS);
    return () => clearTimeout(timer);
    // Only opening refills the draft: later changes of the record leave what is being edited alone.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the record is read as the card opens, not followed
  }, [open]);

  const edit = (field: keyof ModelForm) => (event: { target: { value: string } }) =>
    setDraft((current) => ({ ...current, [field]: event.target.value }));

  const onHeadClick = () => {
    if (hasSelectedText()) return;
    onToggle();
  };
  const onDeleteClick = (event: MouseEvent) => {
    event.stopPropagation();
    onDelete();
  };

  const detect = async () => {
    setDetecting(true);
    try {
      notify(detectionText(await settingsStore.getState().detectModelContextWindow(model.id)));
    } catch {
      notify(DETECTION_FAILED);
    } finally {
      setDetecting(false);
    }
  };

  const save = async () => {
    // An empty key field keeps the stored key, so only the other fields must be filled.
    const problem = modelFormProblem(draft, { keyRequired: false });
    if (problem !== null) {
      notify(problem);
      return;
    }
    setSaving(true);
    try {
      await settingsStore.getState().updateModel(model.id, await patchOf(draft));
      onClose();
      notify("配置已保存");
    } catch (error) {
      console.warn("[settings] 保存模型失败:", errorText(error, FAILURE_TEXT));
      notify(`保存失败：${errorText(error, FAILURE_TEXT)}`);
    } finally {
      setSaving(false);
    }
  };

  // The test may wait up to the probe's time-out; the button says so and takes no second press meanwhile.
  const test = async () => {
    if (testing) return;
    setTesting(true);
    try {
      const { ok, text } = await testConnection(model);
      notify(text, ok ? "success" : "error");
      await settingsStore
        .getState()
        .updateModel(model.id, { connectionStatus: ok ? "connected" : "disconnected" })
        .catch((error: unknown) => console.warn("[settings] 保存连接状态失败:", errorText(error, FAILURE_TEXT)));
    } finally {
      setTesting(false);
    }
  };

  const badge = STATUS_BADGES[model.connectionStatus] ?? STATUS_BADGES.untested;
  const fieldId = (field: string) => `model-${model.id}-${field}`;
  const hasKey = model.apiKeyEncoded !== "";

  return (
    <div data-model-id={model.id} className="rounded-xl border border-border bg-bg-primary">
      {/* The whole row opens the card to the pointer; the delete button beside the toggle stays a control of its own. */}
      <div onClick={onHeadClick} className="flex cursor-pointer items-center gap-3 p-3">
        <div
          role="button"
          tabIndex={0}
          aria-expanded={open}
          onKeyDown={(event) => {
            if (event.key === "Enter" || event.key === " ") {
              event.preventDefault();
              onToggle();
            }
          }}
          className="flex min-w-0 flex-1 items-center gap-3"
        >
          <span className="inline-flex size-9 shrink-0 items-center justify-center rounded-full bg-brand-solid text-white">
            <Bot size={18} aria-hidden="true" />
          </span>
          <div className="min-w-0 flex-1">
            <p className="truncate text-sm font-medium text-text-primary">{model.name}</p>
            <p className="truncate text-xs text-text-tertiary">{model.baseUrl}</p>
          </div>
          <span data-status={model.connectionStatus} className={cx("flex items-center gap-1.5 text-xs", badge.className)}>
            <span className={cx("size-1.5 rounded-full", badge.dot)} aria-hidden="true" />
            {badge.label}
          </span>
        </div>
        <button
          type="button"
          title="删除模型"
          aria-label="删除模型"
          onClick={onDeleteClick}
          className="inline-flex size-8 cursor-pointer items-center justify-center rounded-lg text-text-tertiary hover:bg-bg-secondary hover:text-error"
        >
          <Trash2 size={16} aria-hidden="true" />
        </button>
        <ChevronDown
          size={16}
          aria-hidden="true"
          className={cx("shrink-0 text-text-tertiary transition-transform duration-300", open && "rotate-180")}
        />
      </div>
      <div
        inert={!open}
        className="model-expand overflow-hidden"
        style={{ maxHeight: open ? 700 : 0 }}
      >
        {bodyShown && (
          <div className="flex flex-col gap-3 border-t border-border p-4">
            <Input id={fieldId("name")} label="显示名称" value={draft.name} onChange={edit("name")} />
            <Input id={fieldId("base-url")} label="API 地址" value={draft.baseUrl} onChange={edit("baseUrl")} />
            <div className="flex flex-col gap-1.5">
              <label htmlFor={fieldId("api-key")} className="text-sm font-medium text-text-secondary">
                API 密钥
              </label>
              <div className="relative">
                <input
                  id={fieldId("api-key")}
                  type={keyShown ? "text" : "password"}
                  autoComplete="off"
                  placeholder={KEY_PLACEHOLDER}
                  value={draft.apiKey}
                  onChange={edit("apiKey")}
                  className="h-9 w-full rounded-lg border border-border bg-bg-primary pr-10 pl-3 text-sm text-text-primary placeholder:text-text-tertiary focus:border-brand-500 focus:ring-2 focus:ring-brand-500/30 focus:outline-none"
                />
                <button
                  type="button"
                  aria-label={keyShown ? "隐藏密钥" : "显示密钥"}
                  onClick={() => setKeyShown((shown) => !shown)}
                  className="absolute inset-y-0 right-0 inline-flex w-9 cursor-pointer items-center justify-center text-text-tertiary hover:text-text-primary"
                >
                  {keyShown ? <EyeOff size={16} aria-hidden="true" /> : <Eye size={16} aria-hidden="true" />}
                </button>
              </div>
              <p data-key-state={hasKey ? "set" : "unset"} className="text-xs text-text-tertiary">
                {hasKey ? "已设置密钥；留空则保留原密钥，填写则替换" : "尚未设置密钥"}
              </p>
            </div>
            <Input
              id={fieldId("model-name")}
              label="模型名称"
              value={draft.modelName}
              onChange={edit("modelName")}
            />
            <div className="flex items-center justify-between gap-3">
              <p className="text-sm text-text-secondary">
                上下文窗口 (tokens)
                <span className="text-text-tertiary"> — 自动检测: {formatTokens(model.contextWindow)}</span>
              </p>
              <Button variant="outlined" size="sm" onClick={detect} disabled={detecting}>
                {detecting ? (
                  <>
                    <LoaderCircle size={12} className="animate-spin" aria-hidden="true" /> 检测中...
                  </>
                ) : (
                  "检测"
                )}
              </Button>
            </div>
            <div className="flex flex-wrap gap-2">
              <Button onClick={save} loading={saving}>
                保存
              </Button>
              <Button variant="outlined" onClick={onClose}>
                取消
              </Button>
              <Button variant="outlined" onClick={test} loading={testing}>
                {testing ? "测试中..." : "测试连接"}
              </Button>
            </div>
          </div>
        )}
      </div>
    </div>
  );
}

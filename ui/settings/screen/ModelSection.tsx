import { useState } from "react";
import { Bot, Plus } from "lucide-react";
import { errorText } from "../../bridge/errorText";
import { Button, Dialog } from "../../kit";
import { settingsStore } from "../settingsStore";
import { AddModelDialog } from "./AddModelDialog";
import { ModelCard } from "./ModelCard";
import { FAILURE_TEXT } from "./modelTexts";
import { Section, type Notify } from "./Section";

export interface ModelSectionProps {
  notify: Notify;
}

export function ModelSection({ notify }: ModelSectionProps) {
  const models = settingsStore((state) => state.models);
  const [openId, setOpenId] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [deleteId, setDeleteId] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);

  const confirmDelete = async () => {
    if (deleteId === null) return;
    setDeleting(true);
    try {
      await settingsStore.getState().deleteModel(deleteId);
      setDeleteId(null);
      setOpenId((current) => (current === deleteId ? null : current));
      notify("模型已删除");
    } catch (error) {
      console.warn("[settings] 删除模型失败:", errorText(error, FAILURE_TEXT));
      notify(`删除失败：${errorText(error, FAILURE_TEXT)}`);
    } finally {
      setDeleting(false);
    }
  };

  return (
    <Section icon={Bot} title="AI 模型配置" subtitle="已配置的 AI 模型（点击卡片展开配置）">
      <div className="flex flex-col gap-3">
        {models.map((model) => (
          <ModelCard
            key={model.id}
            model={model}
            open={openId === model.id}
            onToggle={() => setOpenId((current) => (current === model.id ? null : model.id))}
            onClose={() => setOpenId(null)}
            onDelete={() => setDeleteId(model.id)}
            notify={notify}
          />
        ))}
        <Button
          variant="ghost"
          className="w-full border border-dashed border-border"
          onClick={() => setAdding(true)}
        >
          <Plus size={16} aria-hidden="true" />
          添加模型
        </Button>
      </div>
      <AddModelDialog open={adding} onClose={() => setAdding(false)} notify={notify} />
      <Dialog open={deleteId !== null} onClose={() => setDeleteId(null)} title="确认删除" size="sm">
        <p className="text-sm text-text-secondary">确定要删除此模型吗？此操作不可撤销。</p>
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="outlined" onClick={() => setDeleteId(null)}>
            取消
          </Button>
          <Button variant="danger" onClick={confirmDelete} loading={deleting}>
            删除
          </Button>
        </div>
      </Dialog>
    </Section>
  );
}

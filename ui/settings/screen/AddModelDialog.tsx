import { useState } from "react";
import { errorText } from "../../bridge/errorText";
import { Button, Dialog, Input } from "../../kit";
import { encodeKey } from "../../data/keyCodec";
import { settingsStore } from "../settingsStore";
import { MODEL_TEMPLATES, type ModelTemplate } from "./modelTemplates";
import type { Notify } from "./Section";
import { EMPTY_MODEL_FORM, FAILURE_TEXT, modelFormProblem, type ModelForm } from "./modelTexts";

export interface AddModelDialogProps {
  open: boolean;
  onClose: () => void;
  notify: Notify;
}

async function addModelFrom(form: ModelForm) {
  const name = form.name.trim();
  const baseUrl = form.baseUrl.trim();
  const modelName = form.modelName.trim();
  console.log("[添加模型] 开始添加:", JSON.stringify({ name, baseUrl, modelName }));
  const added = await settingsStore.getState().addModel({
    name,
    modelName,
    baseUrl,
    apiKeyEncoded: await encodeKey(form.apiKey.trim()),
    enabled: true,
    connectionStatus: "untested",
    providerKind: "openai",
    contextWindow: 0,
  });
  // Every field was checked above, so a refusal here is a fault, not a message for the user.
  if (added === undefined) throw new Error("模型未保存");
  return added;
}

/** The add dialog; its form outlives a close and is emptied only by a successful add. */
export function AddModelDialog({ open, onClose, notify }: AddModelDialogProps) {
  const [form, setForm] = useState<ModelForm>(EMPTY_MODEL_FORM);
  const [adding, setAdding] = useState(false);

  const edit = (field: keyof ModelForm) => (event: { target: { value: string } }) =>
    setForm((current) => ({ ...current, [field]: event.target.value }));
  const applyTemplate = (template: ModelTemplate) =>
    setForm((current) => ({
      ...current,
      name: template.name,
      baseUrl: template.baseUrl,
      modelName: template.modelName,
    }));

  const add = async () => {
    const problem = modelFormProblem(form, { keyRequired: true });
    if (problem !== null) {
      notify(problem);
      return;
    }
    setAdding(true);
    try {
      await addModelFrom(form);
      setForm(EMPTY_MODEL_FORM);
      onClose();
      notify("模型已添加");
    } catch (error) {
      console.error("[添加模型] 添加失败:", error);
      notify(`添加失败：${errorText(error, FAILURE_TEXT)}`);
    } finally {
      setAdding(false);
    }
  };

  return (
    <Dialog open={open} onClose={onClose} title="添加模型" size="lg">
      <div className="flex flex-col gap-4">
        <div className="flex flex-col gap-2">
          <p className="text-xs text-text-tertiary">快速模板（点击自动填充，密钥需手动输入）</p>
          <div className="flex flex-wrap gap-1.5">
            {MODEL_TEMPLATES.map((template) => (
              <Button key={template.name} variant="outlined" size="sm" onClick={() => applyTemplate(template)}>
                {template.name}
              </Button>
            ))}
          </div>
        </div>
        <Input
          id="add-model-name"
          label="显示名称"
          placeholder="例如：DeepSeek-V3"
          value={form.name}
          onChange={edit("name")}
        />
        <Input
          id="add-model-base-url"
          label="API 地址"
          placeholder="例如：https://api.deepseek.com"
          value={form.baseUrl}
          onChange={edit("baseUrl")}
        />
        <Input
          id="add-model-api-key"
          label="API 密钥"
          type="password"
          autoComplete="off"
          placeholder="sk-xxxxxxxxxxxxxxxxxxxxxxxx"
          value={form.apiKey}
          onChange={edit("apiKey")}
        />
        <Input
          id="add-model-model-name"
          label="模型名称"
          placeholder="例如：deepseek-chat"
          value={form.modelName}
          onChange={edit("modelName")}
        />
        <div className="flex justify-end gap-2">
          <Button variant="outlined" onClick={onClose}>
            取消
          </Button>
          <Button onClick={add} loading={adding}>
            添加
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

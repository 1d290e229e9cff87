import { useId, useState, type FormEvent } from "react";
import { Button, Dialog, Input } from "../../kit";
import type { KnowledgeNode } from "../types";

export interface NodeDraft {
  /** Trimmed, never blank. */
  label: string;
  subject: string;
}

export interface EdgeDraft {
  source: string;
  target: string;
  label: string;
}

/** A form's submit, by its button or Enter in a field, handled on the page. */
function onSubmit(action: () => void) {
  return (event: FormEvent) => {
    event.preventDefault();
    action();
  };
}

/** "添加" does nothing while the label is blank; after it the inputs start empty again. */
export function AddNodeDialog({ open, onClose, onAdd }: { open: boolean; onClose: () => void; onAdd: (draft: NodeDraft) => void }) {
  const [label, setLabel] = useState("");
  const [subject, setSubject] = useState("");
  function add() {
    if (label.trim() === "") return;
    onAdd({ label: label.trim(), subject });
    setLabel("");
    setSubject("");
  }
  return (
    <Dialog open={open} onClose={onClose} title="添加知识节点" size="sm">
      <form className="flex flex-col gap-3" onSubmit={onSubmit(add)}>
        <Input label="标签" placeholder="e.g. 三角函数" autoFocus value={label} onChange={(e) => setLabel(e.target.value)} />
        <Input label="科目" placeholder="e.g. 数学" value={subject} onChange={(e) => setSubject(e.target.value)} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="outlined" onClick={onClose}>
            取消
          </Button>
          <Button type="submit">添加</Button>
        </div>
      </form>
    </Dialog>
  );
}

function NodeSelect({ label, value, nodes, onChange }: { label: string; value: string; nodes: readonly KnowledgeNode[]; onChange: (id: string) => void }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={id} className="text-sm font-medium text-text-secondary">
        {label}
      </label>
      <select
        id={id}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="h-9 rounded-lg border border-border bg-bg-primary px-2 text-sm text-text-primary focus:border-brand-500 focus:outline-none"
      >
        <option value="">Select node...</option>
        {nodes.map((node) => (
          <option key={node.id} value={node.id}>
            {node.label}
          </option>
        ))}
      </select>
    </div>
  );
}

/** "连接" does nothing until both ends are chosen; one node may be both. */
export function AddEdgeDialog({
  open,
  nodes,
  onClose,
  onConnect,
}: {
  open: boolean;
  nodes: readonly KnowledgeNode[];
  onClose: () => void;
  onConnect: (draft: EdgeDraft) => void;
}) {
  const [source, setSource] = useState("");
  const [target, setTarget] = useState("");
  const [label, setLabel] = useState("");
  function connect() {
    if (source === "" || target === "") return;
    onConnect({ source, target, label });
    setSource("");
    setTarget("");
    setLabel("");
  }
  return (
    <Dialog open={open} onClose={onClose} title="添加关联" size="sm">
      <form className="flex flex-col gap-3" onSubmit={onSubmit(connect)}>
        <NodeSelect label="来源" value={source} nodes={nodes} onChange={setSource} />
        <NodeSelect label="目标" value={target} nodes={nodes} onChange={setTarget} />
        <Input label="关系" placeholder="e.g. 包含" value={label} onChange={(e) => setLabel(e.target.value)} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="outlined" onClick={onClose}>
            取消
          </Button>
          <Button type="submit">连接</Button>
        </div>
      </form>
    </Dialog>
  );
}

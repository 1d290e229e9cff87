import { useEffect, useState } from "react";
import { Button, Card, Dialog, InlineToast, Input, PageTransition, ToastProvider, useToast } from "../kit";

// A preview of the UI kit until the application shell takes this place.
// "#dark" in the address starts it in the dark theme.
function KitPreview() {
  const { toast } = useToast();
  const [dark, setDark] = useState(() => location.hash === "#dark");
  const [dialogOpen, setDialogOpen] = useState(false);
  const [inlineShown, setInlineShown] = useState(false);

  useEffect(() => {
    document.documentElement.classList.toggle("dark", dark);
  }, [dark]);

  return (
    <PageTransition>
      <main data-testid="app-root" className="mx-auto flex max-w-3xl flex-col gap-4 p-6">
        <div className="flex items-center justify-between">
          <h1 className="text-2xl font-semibold text-text-primary">Quenlow</h1>
          <Button variant="outlined" size="sm" onClick={() => setDark((d) => !d)}>
            {dark ? "亮色" : "深色"}
          </Button>
        </div>
        <Card>
          <div className="flex flex-wrap items-center gap-2">
            <Button>主要</Button>
            <Button variant="outlined">描边</Button>
            <Button variant="ghost">幽灵</Button>
            <Button variant="danger">删除</Button>
            <Button loading>保存中</Button>
            <Button disabled>不可用</Button>
          </div>
          <div className="mt-3 flex flex-wrap items-center gap-2">
            <Button size="sm">小</Button>
            <Button size="md">中</Button>
            <Button size="lg">大</Button>
            <Button size="icon" aria-label="添加">
              +
            </Button>
          </div>
        </Card>
        <Card onClick={() => setDialogOpen(true)}>
          <p className="text-sm text-text-secondary">可点击的卡片：打开对话框</p>
        </Card>
        <Card>
          <div className="grid grid-cols-2 gap-3">
            <Input label="Base URL" placeholder="https://" />
            <Input label="API Key" error="密钥不能为空" />
          </div>
        </Card>
        <div className="flex flex-wrap gap-2">
          <Button variant="outlined" onClick={() => toast("success", "保存成功")}>
            成功提示
          </Button>
          <Button variant="outlined" onClick={() => toast("error", "连接失败", 0)}>
            错误提示
          </Button>
          <Button variant="outlined" onClick={() => toast("info", "正在同步")}>
            信息提示
          </Button>
          <Button variant="outlined" onClick={() => toast("warning", "磁盘空间不足")}>
            警告提示
          </Button>
          <Button variant="outlined" onClick={() => setInlineShown(true)}>
            行内提示
          </Button>
        </div>
      </main>
      <Dialog
        open={dialogOpen}
        onClose={() => setDialogOpen(false)}
        title="新建任务"
        description="填写任务的标题"
      >
        <Input label="标题" />
      </Dialog>
      <InlineToast message="已复制" visible={inlineShown} onClose={() => setInlineShown(false)} />
    </PageTransition>
  );
}

export function App() {
  return (
    <ToastProvider>
      <KitPreview />
    </ToastProvider>
  );
}

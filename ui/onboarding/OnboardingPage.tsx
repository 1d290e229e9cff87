// The first-run screen at "/onboarding": a welcome, adding the first AI model
// (tested with the probe before it is stored), and the way into the chat.
import { ArrowRight, BookOpen, Bot, Check, Eye, EyeOff } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { useStore } from "zustand";
import { Button } from "../kit/Button";
import { Input } from "../kit/Input";
import { PageTransition } from "../kit/PageTransition";
import { encodeKey, probeModel, settingsStore, type ConnectionStatus } from "../settings";

export const PRESET_BASE_URL = "https://api.openai.com/v1";
const DONE_AFTER_MS = 800;
const DEFAULT_CONTEXT_WINDOW = 128000;
export const BLANK_NAME = "显示名称不能只有空格";
export const SAVE_FAILED = "模型保存失败，请重试";

type Step = "welcome" | "add-model" | "done";

function Header({ title, subtitle }: { title: string; subtitle: string }) {
  return (
    <div className="flex flex-col items-center gap-3 text-center">
      <div className="flex size-16 items-center justify-center rounded-2xl bg-brand-solid text-white">
        <Bot size={32} aria-hidden="true" />
      </div>
      <h1 className="text-2xl font-semibold">{title}</h1>
      <p className="text-sm text-text-secondary">{subtitle}</p>
    </div>
  );
}

function Feature({ icon, title, text }: { icon: ReactNode; title: string; text: string }) {
  return (
    <div className="flex items-center gap-3 rounded-xl bg-bg-secondary p-4">
      <div className="text-brand-500">{icon}</div>
      <div>
        <div className="font-medium">{title}</div>
        <div className="text-sm text-text-secondary">{text}</div>
      </div>
    </div>
  );
}

function ThemeSwitch() {
  const darkMode = useStore(settingsStore, (s) => s.darkMode);
  const toggleDark = useStore(settingsStore, (s) => s.toggleDark);
  return (
    <button type="button" className="text-xs text-text-muted hover:text-text-secondary" onClick={toggleDark}>
      {darkMode ? "浅色模式" : "深色模式"}
    </button>
  );
}

function Done({ onStart }: { onStart: () => void }) {
  return (
    <div className="flex w-full max-w-md flex-col items-center gap-4 text-center" data-step="done">
      <div className="flex size-20 items-center justify-center rounded-2xl bg-brand-solid text-white">
        <BookOpen size={40} aria-hidden="true" />
      </div>
      <h1 className="text-2xl font-semibold">Ready to Go!</h1>
      <p className="text-sm text-text-secondary">Your AI-powered study assistant is set up and ready.</p>
      <Button size="lg" onClick={onStart}>
        Start Learning <ArrowRight className="size-4" aria-hidden="true" />
      </Button>
    </div>
  );
}

export function OnboardingPage() {
  const navigate = useNavigate();
  const hasModel = useStore(settingsStore, (s) => s.models.length > 0);
  const [step, setStep] = useState<Step>(() => (settingsStore.getState().models.length === 0 ? "welcome" : "done"));
  const [form, setForm] = useState({ name: "", baseUrl: PRESET_BASE_URL, apiKey: "", modelName: "gpt-4o-mini" });
  const [keyVisible, setKeyVisible] = useState(false);
  const [testing, setTesting] = useState(false);
  const [status, setStatus] = useState<ConnectionStatus>("untested");
  const [error, setError] = useState("");
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const field = (key: keyof typeof form) => ({
    value: form[key],
    onChange: (event: React.ChangeEvent<HTMLInputElement>) => setForm((current) => ({ ...current, [key]: event.target.value })),
  });

  const add = async () => {
    const { name, baseUrl, apiKey, modelName } = form;
    if (name === "" || baseUrl === "" || apiKey === "" || modelName === "") return;
    if (name.trim() === "") {
      setStatus("disconnected");
      setError(BLANK_NAME);
      return;
    }
    setTesting(true);
    setStatus("untested");
    setError("");
    const probe = await probeModel(baseUrl, apiKey, modelName);
    setTesting(false);
    if (!probe.ok) {
      setStatus("disconnected");
      setError(probe.error || "连接失败");
      return;
    }
    setStatus("connected");
    try {
      const stored = await settingsStore.getState().addModel({
        name,
        baseUrl,
        apiKeyEncoded: await encodeKey(apiKey),
        modelName,
        providerKind: "openai",
        contextWindow: probe.contextWindow ?? DEFAULT_CONTEXT_WINDOW,
        enabled: true,
        connectionStatus: "connected",
      });
      if (!stored) throw new Error(SAVE_FAILED);
    } catch (failure) {
      console.warn("[OnboardingPage] Add model failed:", failure);
      setStatus("disconnected");
      setError(SAVE_FAILED);
      return;
    }
    timer.current = setTimeout(() => setStep("done"), DONE_AFTER_MS);
  };

  const toChat = () => navigate("/chat");
  const showDone = step === "done" || (step === "welcome" && hasModel);

  return (
    <PageTransition>
      <div className="flex min-h-full items-center justify-center p-8" data-screen="onboarding">
        {showDone ? (
          <Done onStart={toChat} />
        ) : step === "welcome" ? (
          <div className="flex w-full max-w-lg flex-col gap-6" data-step="welcome">
            <Header title="欢迎使用Quenlow" subtitle="配置 AI 助手，开启智能学习之旅" />
            <div className="flex flex-col gap-3">
              <Feature icon={<BookOpen className="size-5" aria-hidden="true" />} title="AI 驱动的学习" text="智能任务规划、练习生成和知识分析" />
              <Feature icon={<Bot className="size-5" aria-hidden="true" />} title="多模型支持" text="兼容 OpenAI、DeepSeek 等主流模型" />
            </div>
            <Button size="lg" className="w-full" onClick={() => setStep("add-model")}>
              配置 AI 模型 <ArrowRight className="size-4" aria-hidden="true" />
            </Button>
            <div className="flex flex-col items-center gap-2">
              <button type="button" className="text-sm text-text-muted hover:text-text-secondary" onClick={toChat}>
                暂时跳过
              </button>
              <ThemeSwitch />
            </div>
          </div>
        ) : (
          <div className="flex w-full max-w-lg flex-col gap-6" data-step="add-model">
            <Header title="添加 AI 模型" subtitle="连接兼容 OpenAI 的 API 来驱动 AI 功能" />
            <div className="flex flex-col gap-3">
              <Input label="显示名称" placeholder="我的 GPT-4o" {...field("name")} />
              <Input label="API 地址" placeholder={PRESET_BASE_URL} {...field("baseUrl")} />
              <div className="relative">
                <Input label="API 密钥" type={keyVisible ? "text" : "password"} placeholder="sk-..." autoComplete="off" {...field("apiKey")} />
                <button
                  type="button"
                  className="absolute right-2 bottom-2 text-text-muted hover:text-text-secondary"
                  aria-label={keyVisible ? "隐藏密钥" : "显示密钥"}
                  onClick={() => setKeyVisible((visible) => !visible)}
                >
                  {keyVisible ? <EyeOff className="size-4" aria-hidden="true" /> : <Eye className="size-4" aria-hidden="true" />}
                </button>
              </div>
              <Input label="模型名称" placeholder="gpt-4o-mini" {...field("modelName")} />
            </div>
            {status === "connected" && (
              <div className="flex items-center gap-2 rounded-lg border border-success/30 bg-success/10 px-3 py-2 text-sm text-success" role="status">
                <Check className="size-4" aria-hidden="true" /> 连接成功！模型已添加。
              </div>
            )}
            {status === "disconnected" && (
              <div className="rounded-lg border border-error/30 bg-error/10 px-3 py-2 text-sm text-error" role="alert">
                {`连接失败： ${error}`}
              </div>
            )}
            <Button size="lg" className="w-full" disabled={testing || form.name === "" || form.apiKey === ""} onClick={() => void add()}>
              {testing ? "测试连接中..." : "添加模型并继续"}
            </Button>
            <div className="flex flex-col items-center gap-2">
              <button type="button" className="text-sm text-text-muted hover:text-text-secondary" onClick={() => setStep("welcome")}>
                返回
              </button>
              <ThemeSwitch />
            </div>
          </div>
        )}
      </div>
    </PageTransition>
  );
}

// The "练习助手" drawer: the chat panel, run against the active model with
// the exercise tools.
import { useEffect, useMemo, useState } from "react";
import { ChatPanel, type ChatPanelRunner } from "../../ai/ChatPanel";
import { AgentRunner, createProvider, KEY_UNREADABLE, toolRegistry, type AgentEvent, type ToolDefinition } from "../../ai";
import { useToast } from "../../kit";
import { decodeKey, settingsStore } from "../../settings";
import { useExerciseStore } from "../exerciseStore";
import { openSetContext } from "./assistantContext";
import { exerciseToolContext } from "./exerciseToolContext";

const DEFAULT_CONTEXT_WINDOW = 128_000;
const FORWARDED_EVENTS: ReadonlySet<AgentEvent["type"]> = new Set([
  "text",
  "tool_start",
  "tool_result",
  "tool_error",
  "permission_ask",
  "error",
  "max_steps",
  "done",
]);

// The drawing tools are not offered here: this screen has nowhere to show a drawing.
const DRAWING_TOOLS: ReadonlySet<string> = new Set(["math_draw", "omnidraw_draw"]);

export function assistantTools(): ToolDefinition[] {
  return toolRegistry.listTools().filter((tool) => !DRAWING_TOOLS.has(tool.name));
}

export function assistantPrompt(topic: string): string {
  return `你是一位耐心的辅导老师，正在帮助学生练习「${topic}」。请清晰地讲解概念，引导学生思考而非直接给出答案。`;
}

/** The assistant's prompt followed by the open set, as the model is given it with every turn. */
export function assistantSystemPrompt(topic: string, setContext: string): string {
  return setContext ? `${assistantPrompt(topic)}\n\n${setContext}` : assistantPrompt(topic);
}

export function ExerciseAssistant({ topic, workspace }: { topic: string; workspace: string }) {
  const { toast } = useToast();
  const exercise = useExerciseStore((state) => state.exercise);
  const answers = useExerciseStore((state) => state.answers);
  const graded = useExerciseStore((state) => state.graded);
  const results = useExerciseStore((state) => state.results);
  const setContext = useMemo(() => openSetContext({ exercise, answers, graded, results }), [exercise, answers, graded, results]);
  const model = settingsStore((state) => state.models.find((m) => m.id === state.activeModelId));
  // The decoded key is kept with the stored value it came from, so that a
  // newly chosen model has no key until its own is decoded.
  const encodedKey = model?.apiKeyEncoded;
  const [decoded, setDecoded] = useState<{ encodedKey: string | undefined; key: string }>();
  const apiKey = decoded && decoded.encodedKey === encodedKey ? decoded.key : "";

  useEffect(() => {
    let current = true;
    decodeKey(encodedKey).then(
      (key) => current && setDecoded({ encodedKey, key }),
      (error: unknown) => {
        if (!current) return;
        console.warn("[ExercisePage] The active model's key cannot be decoded:", error);
        toast("error", KEY_UNREADABLE);
      },
    );
    return () => {
      current = false;
    };
  }, [encodedKey, toast]);

  const toolContext = useMemo(() => exerciseToolContext(model, workspace), [model, workspace]);

  const runTurn: ChatPanelRunner = async (request) => {
    const provider = createProvider({
      baseUrl: request.apiBaseUrl,
      apiKey: request.apiKey,
      model: request.modelName,
      contextWindow: model?.contextWindow || DEFAULT_CONTEXT_WINDOW,
    });
    const runner = new AgentRunner(provider, { systemPrompt: request.systemPrompt, tools: assistantTools() });
    const context = request.toolContext && { ...request.toolContext };
    await runner.run(
      request.modelName,
      request.messages,
      request.signal,
      (event) => {
        if (FORWARDED_EVENTS.has(event.type)) request.onEvent(event);
      },
      context,
    );
  };

  return (
    <ChatPanel
      mode="drawer"
      title="练习助手"
      systemPrompt={assistantSystemPrompt(topic, setContext)}
      apiBaseUrl={model?.baseUrl}
      apiKey={apiKey || undefined}
      modelName={model?.modelName}
      agentRunner={runTurn}
      toolContext={toolContext}
    />
  );
}

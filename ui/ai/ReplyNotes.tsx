// The lines under an answer that say what the text alone does not: that the
// model sent nothing, or that the service cut the answer short.

/** Said under an answer that ended without any text or tool call. */
export const EMPTY_REPLY = "模型没有返回任何内容";

const FINISH_NOTES: Readonly<Record<string, string>> = {
  length: "回答达到长度上限，后面的内容被截断了",
  content_filter: "回答被服务的内容审核拦截，可能不完整",
};

export interface NotedReply {
  content: string;
  isStreaming?: boolean;
  cancelled?: boolean;
  toolCalls?: readonly unknown[];
  /** Why the service ended the reply, as it gave it. */
  finishReason?: string;
}

export function replyNotes(reply: NotedReply): string[] {
  if (reply.isStreaming) return [];
  const notes: string[] = [];
  if (reply.content.trim() === "" && !reply.cancelled && (reply.toolCalls?.length ?? 0) === 0) notes.push(EMPTY_REPLY);
  const finish = reply.finishReason && Object.hasOwn(FINISH_NOTES, reply.finishReason) ? FINISH_NOTES[reply.finishReason] : undefined;
  if (finish) notes.push(finish);
  return notes;
}

export function ReplyNotes({ reply }: { reply: NotedReply }) {
  return replyNotes(reply).map((note) => (
    <p key={note} className="text-xs text-text-tertiary" data-reply-note="">
      {note}
    </p>
  ));
}

import { TriangleAlert } from "lucide-react";

export interface LoadFailedNoticeProps {
  /** What could not be read, e.g. "笔记". */
  what: string;
  /** Why, in the words of the failure. */
  reason: string;
}

/** Stands where a list could not be read, so that it never passes for an empty one. */
export function LoadFailedNotice({ what, reason }: LoadFailedNoticeProps) {
  return (
    <div role="alert" className="flex flex-col items-center gap-2 px-6 py-10 text-center">
      <TriangleAlert size={32} className="text-error" aria-hidden />
      <p className="text-sm font-medium text-text-primary">{`${what}数据无法读取`}</p>
      <p className="max-w-md text-xs text-text-secondary">{`读取时出错：${reason}。数据没有被删除，程序也不会覆盖数据库文件。`}</p>
    </div>
  );
}

// The outcome of a graded set: counts, rate, and the knowledge points answered wrongly.
import { ChartColumn, TriangleAlert } from "lucide-react";
import { Card } from "../../kit";
import { scorePercent } from "../grading";

interface ResultSummaryProps {
  correctCount: number;
  totalCount: number;
  weakPoints: readonly string[];
}

export function ResultSummary({ correctCount, totalCount, weakPoints }: ResultSummaryProps) {
  const percent = scorePercent(correctCount, totalCount);
  return (
    <div className="flex flex-col gap-3" data-result-summary="">
      <Card className="flex flex-col gap-3">
        <div className="flex items-center gap-2 text-sm font-medium text-text-primary">
          <ChartColumn className="size-4 text-brand-500" aria-hidden="true" />
          作答结果
        </div>
        <div className="flex flex-wrap items-end gap-3">
          <span className="text-text-primary" data-result-count="">
            <span className="text-3xl font-bold">{correctCount}</span>
            <span className="ml-1 text-lg text-text-secondary">{`/ ${totalCount}`}</span>
          </span>
          <span className="rounded-full bg-success-50 px-2 py-0.5 text-xs text-success">{`${correctCount} 正确`}</span>
          <span className="rounded-full bg-error-50 px-2 py-0.5 text-xs text-error">{`${totalCount - correctCount} 错误`}</span>
          <span className="ml-auto text-sm text-text-secondary">{`正确率 ${percent}%`}</span>
        </div>
        <div className="h-2 overflow-hidden rounded-full bg-bg-tertiary">
          <div className="h-full rounded-full bg-success transition-[width]" style={{ width: `${percent}%` }} />
        </div>
      </Card>
      {weakPoints.length > 0 && (
        <Card className="flex flex-col gap-3">
          <div className="flex items-center gap-2 text-sm font-medium text-text-primary">
            <TriangleAlert className="size-4 text-error" aria-hidden="true" />
            薄弱知识点
          </div>
          <div className="flex flex-wrap gap-2">
            {weakPoints.map((point) => (
              <span key={point} className="rounded-full bg-error-50 px-2 py-0.5 text-xs text-error" data-weak-point="">
                {point}
              </span>
            ))}
          </div>
        </Card>
      )}
    </div>
  );
}

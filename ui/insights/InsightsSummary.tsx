// The compact study report card of the home dashboard.
import { ChartPie, Lightbulb, Radar as RadarIcon, TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { CompletionDonut, MasteryRadar } from "./charts";
import { PRIORITY_LOOK, SIGNIFICANCE_LOOK, subjectColor } from "./insightData";
import { summarySelection } from "./studentReport";
import { useStudentReport } from "./useStudentReport";

// The card covers the same month of finished sets as the page's "本月".
const SUMMARY_PERIOD_DAYS = 30;

function Heading({ icon: Icon, children }: { icon: typeof RadarIcon; children: ReactNode }) {
  return (
    <h3 className="mb-1 flex items-center gap-1.5 text-xs font-semibold text-text-secondary">
      <Icon size={14} className="text-brand-500" aria-hidden="true" />
      {children}
    </h3>
  );
}

export function InsightsSummary() {
  const { report, loading } = useStudentReport(SUMMARY_PERIOD_DAYS);
  const selection = summarySelection(report);
  if (loading) return <div className="flex h-32 items-center justify-center text-sm text-text-tertiary">加载中...</div>;
  return (
    <div className="flex flex-col gap-4" data-insights-summary="" data-report-loaded="">
      <div className="grid grid-cols-2 gap-4">
        <div>
          <Heading icon={RadarIcon}>学科掌握度</Heading>
          <MasteryRadar data={report.mastery} height={160} angleTickSize={11} radiusTickSize={9} />
        </div>
        <div>
          <Heading icon={ChartPie}>任务完成率</Heading>
          <CompletionDonut slices={report.taskSlices} rate={report.completionRate} height={160} innerRadius={40} outerRadius={60} caption="完成率" />
        </div>
      </div>
      <div>
        <Heading icon={TriangleAlert}>薄弱知识点</Heading>
        {selection.weakPoints.length === 0 && <p className="text-xs text-text-muted">暂无明显薄弱的知识点</p>}
        <ul className="flex flex-col gap-1.5">
          {selection.weakPoints.map((point) => {
            const look = SIGNIFICANCE_LOOK[point.significance];
            return (
              <li key={point.text} className="flex items-center gap-2 text-sm">
                <span className="size-2 shrink-0 rounded-full" style={{ background: subjectColor(point.subject) }} />
                <span className="text-text-primary">{point.text}</span>
                <span className="text-text-muted">错 {point.wrongCount} 次</span>
                <span className="ml-auto rounded px-1.5 py-0.5 text-xs" style={{ color: look.color, background: look.background }}>
                  {look.label}
                </span>
              </li>
            );
          })}
        </ul>
      </div>
      <div>
        <Heading icon={Lightbulb}>AI 建议</Heading>
        {selection.suggestions.length === 0 && <p className="text-xs text-text-muted">有了练习记录和薄弱点后，这里会给出建议</p>}
        <ul className="flex flex-col gap-2">
          {selection.suggestions.map((suggestion) => {
            const look = PRIORITY_LOOK[suggestion.priority];
            return (
              <li key={suggestion.id} className="text-sm">
                <div className="flex items-center gap-2">
                  <span className="rounded px-1.5 py-0.5 text-xs" style={{ color: look.color, background: look.background }}>
                    {look.label}
                  </span>
                  <span className="font-medium text-text-primary">{suggestion.title}</span>
                </div>
                <p className="mt-0.5 truncate text-xs text-text-muted">{suggestion.summary}</p>
              </li>
            );
          })}
        </ul>
      </div>
    </div>
  );
}

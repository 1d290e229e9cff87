// The insights screen at "/insights": the student's study report with charts,
// weak knowledge points and suggestions drawn from their own data.
import { useRef, useState, type ReactNode } from "react";
import { useNavigate } from "react-router";
import { ArrowLeft, ChartColumn, ChartPie, Clock, Lightbulb, Radar as RadarIcon, Sparkles, TriangleAlert } from "lucide-react";
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { Button, PageTransition, useToast } from "../kit";
import { cx } from "../kit/cx";
import { ChartEmpty, CompletionDonut, MasteryRadar, TOOLTIP_STYLE } from "./charts";
import { PRIORITY_LOOK, SIGNIFICANCE_LOOK, subjectColor, wrongCountTone, type BadgeTone } from "./insightData";
import { ProgressRing } from "./ProgressRing";
import { subjectCounts, type Suggestion, type WeakPointEntry } from "./studentReport";
import { useStudentReport } from "./useStudentReport";

/** The periods of the tabs, with the days of finished sets the subject mastery covers. */
const PERIODS = [
  { label: "本周", days: 7 },
  { label: "本月", days: 30 },
  { label: "本学期", days: 183 },
] as const;
type PeriodLabel = (typeof PERIODS)[number]["label"];

// Years of practice leave thousands of weak points: the most pressing come
// first, a dozen at a time.
const WEAK_POINT_STEP = 12;

const localDay = (moment: Date) =>
  `${moment.getFullYear()}-${String(moment.getMonth() + 1).padStart(2, "0")}-${String(moment.getDate()).padStart(2, "0")}`;

const TONE_CLASSES: Record<BadgeTone, string> = {
  red: "bg-error-50 text-error",
  amber: "bg-warning/15 text-warning",
  green: "bg-success-50 text-success",
};

function SectionCard({ icon: Icon, title, note, children }: { icon: typeof Sparkles; title: string; note: string; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-border bg-card p-4">
      <h2 className="flex items-center gap-1.5 text-sm font-semibold text-text-primary">
        <Icon size={16} className="text-brand-500" aria-hidden="true" />
        {title}
      </h2>
      <p className="mt-0.5 mb-2 text-xs text-text-muted">{note}</p>
      {children}
    </section>
  );
}

function SectionHeading({ icon: Icon, title, note }: { icon: typeof Sparkles; title: string; note: string }) {
  return (
    <h2 className="mb-2 flex items-center gap-1.5 text-sm font-semibold text-text-primary">
      <Icon size={16} className="text-brand-500" aria-hidden="true" />
      {title}
      <span className="font-normal text-text-muted">{note}</span>
    </h2>
  );
}

function WeakPointCard({ point }: { point: WeakPointEntry }) {
  const color = subjectColor(point.subject);
  return (
    <article className="rounded-xl border border-border bg-card p-4" data-weak-point={point.text}>
      <div className="flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <h3 className="font-bold text-text-primary">{point.text}</h3>
          <span className="mt-1 inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs" style={{ color, background: `${color}20` }}>
            <span className="size-1.5 rounded-full" style={{ background: color }} />
            {point.subject}
          </span>
          <p className="mt-1 text-xs text-text-secondary">{point.affected}</p>
        </div>
        <div className="flex shrink-0 flex-col items-center gap-0.5">
          <ProgressRing value={point.mastery} size={42} color={color} />
          <span className="text-xs text-text-secondary" title="连续答对的题数占掌握所需题数的比例">
            {point.mastery}%
          </span>
        </div>
      </div>
      <div className="mt-3 border-t border-border pt-3">
        <span className={cx("rounded px-1.5 py-0.5 text-xs", TONE_CLASSES[wrongCountTone(point.wrongCount)])} data-badge-tone={wrongCountTone(point.wrongCount)}>
          {SIGNIFICANCE_LOOK[point.significance].label}
        </span>
        <p className="mt-2 text-xs text-text-muted">建议操作</p>
        <p className="mt-0.5 text-sm text-text-primary">{point.fix}</p>
      </div>
    </article>
  );
}

function SuggestionCard({ suggestion, onAction, onLater }: { suggestion: Suggestion; onAction: () => void; onLater: () => void }) {
  const look = PRIORITY_LOOK[suggestion.priority];
  const Icon = look.icon;
  return (
    <article className="flex gap-3 rounded-xl border border-border bg-card p-4" data-suggestion={suggestion.id}>
      <span className="flex size-9 shrink-0 items-center justify-center rounded-lg" style={{ color: look.color, background: look.background }}>
        <Icon size={18} aria-hidden="true" />
      </span>
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <h3 className="font-semibold text-text-primary">{suggestion.title}</h3>
          <span className="rounded px-1.5 py-0.5 text-xs" style={{ color: look.color, background: look.background }}>
            {look.label}
          </span>
        </div>
        <p className="mt-1 text-sm text-text-secondary">{suggestion.summary}</p>
        <div className="mt-3 flex gap-2">
          <Button size="sm" onClick={onAction}>
            {suggestion.action}
          </Button>
          <Button size="sm" variant="ghost" onClick={onLater}>
            稍后提醒
          </Button>
        </div>
      </div>
    </article>
  );
}

export function InsightsPage() {
  const navigate = useNavigate();
  const { toast } = useToast();
  const [period, setPeriod] = useState<PeriodLabel>("本周");
  const periodDays = PERIODS.find((p) => p.label === period)?.days ?? 7;
  const { report, loading, recordsFailed } = useStudentReport(periodDays);
  const hoursChart = useRef<HTMLElement>(null);
  const [weakShown, setWeakShown] = useState(WEAK_POINT_STEP);
  const weakRest = report.weakPoints.length - weakShown;
  const hasHours = report.monthlyHours.some((month) => month.hours > 0);

  const act = (suggestion: Suggestion) => {
    if (suggestion.route === "#hours") hoursChart.current?.scrollIntoView({ behavior: "smooth", block: "center" });
    else navigate(suggestion.route);
  };

  return (
    <PageTransition>
      <div className="flex h-full flex-col" data-screen="insights" data-report-loaded={loading ? undefined : ""}>
        <header className="flex h-10 shrink-0 items-center gap-2 bg-bg-secondary px-3">
          <button type="button" aria-label="返回" onClick={() => navigate("/home")} className="flex size-7 cursor-pointer items-center justify-center rounded-md text-text-secondary hover:bg-bg-tertiary">
            <ArrowLeft size={16} aria-hidden="true" />
          </button>
          <span className="text-sm font-semibold text-text-primary">优化建议</span>
          <div className="ml-auto flex gap-1" role="tablist" title="所选时段决定各学科掌握度统计的练习范围">
            {PERIODS.map(({ label }) => (
              <button
                key={label}
                type="button"
                role="tab"
                aria-selected={label === period}
                onClick={() => setPeriod(label)}
                className={cx("cursor-pointer rounded-md px-2.5 py-0.5 text-xs", label === period ? "bg-brand-solid text-white" : "text-text-secondary hover:bg-bg-tertiary")}
              >
                {label}
              </button>
            ))}
          </div>
        </header>

        <div className="min-h-0 flex-1 overflow-y-auto">
          <div className="mx-auto flex max-w-5xl flex-col gap-4 p-6">
            <div className="flex items-center gap-3">
              <span className="flex size-10 items-center justify-center rounded-xl bg-brand-500/15 text-brand-500">
                <Sparkles size={20} aria-hidden="true" />
              </span>
              <div>
                <h1 className="text-lg font-bold text-text-primary">学习优化建议</h1>
                <p className="text-xs text-text-muted">基于学习数据的智能分析与提升方案</p>
              </div>
            </div>

            {/* The report is drawn once, with its figures: drawing it empty first cost as much again. */}
            {loading ? (
              <p className="py-16 text-center text-sm text-text-tertiary" data-report-loading="">
                加载中...
              </p>
            ) : (
              <>
                {report.isEmpty && (
                  <p className="rounded-xl border border-dashed border-border bg-card p-4 text-sm text-text-secondary" data-insights-empty="">
                    还没有学习数据。新建任务、完成练习后，这里会显示你的任务完成率、各学科掌握度、学习时长、薄弱知识点和学习建议。
                  </p>
                )}
                {recordsFailed && (
                  <p className="rounded-xl border border-error bg-error-50 p-3 text-sm text-error" role="alert">
                    练习记录读取失败，掌握度和学习时长暂时无法显示
                  </p>
                )}

                {report.weakPoints.length > 0 && (
                  <div className="grid grid-cols-2 gap-2 md:grid-cols-5">
                    {subjectCounts(report.weakPoints).map(({ subject, count }) => (
                      <div key={subject} className="flex items-center gap-2 rounded-lg border border-border bg-card px-3 py-2 text-sm" data-subject-chip={subject}>
                        <span className="size-2 rounded-full" style={{ background: subjectColor(subject) }} />
                        <span className="text-text-primary">{subject}</span>
                        <span className="ml-auto font-semibold text-text-secondary">{count}</span>
                      </div>
                    ))}
                  </div>
                )}

                <div className="grid gap-4 lg:grid-cols-2">
                  <SectionCard icon={RadarIcon} title="各学科掌握度" note={`${period}练习的正确率（满分 100）`}>
                    <MasteryRadar data={report.mastery} height={256} angleTickSize={12} radiusTickSize={10} />
                  </SectionCard>
                  <SectionCard icon={ChartPie} title="任务完成率" note={`共 ${report.taskTotal} 个学习任务`}>
                    <CompletionDonut slices={report.taskSlices} rate={report.completionRate} height={256} innerRadius={58} outerRadius={88} caption="总完成率" />
                    <ul className="mt-2 flex justify-center gap-4 text-xs">
                      {report.taskSlices.map((slice) => (
                        <li key={slice.name} className="flex items-center gap-1 text-text-secondary">
                          <span className="size-2 rounded-full" style={{ background: slice.color }} />
                          {slice.name}
                          <span className="font-semibold text-text-primary">{slice.value}</span>
                        </li>
                      ))}
                    </ul>
                  </SectionCard>
                </div>

                <section ref={hoursChart}>
                  <SectionCard icon={ChartColumn} title="月度学习时长" note="近 6 个月练习计时统计（小时）">
                    {hasHours ? (
                      <div style={{ height: 240 }} data-chart="hours">
                        <ResponsiveContainer width="100%" height="100%">
                          <BarChart data={report.monthlyHours} margin={{ top: 8, right: 12, left: -12, bottom: 0 }}>
                            <CartesianGrid strokeDasharray="3 3" vertical={false} stroke="var(--border)" />
                            <XAxis dataKey="month" tick={{ fill: "var(--text-muted)", fontSize: 12 }} axisLine={{ stroke: "var(--border)" }} tickLine={false} />
                            <YAxis axisLine={false} tickLine={false} tick={{ fill: "var(--text-muted)", fontSize: 12 }} />
                            <Tooltip
                              contentStyle={TOOLTIP_STYLE}
                              cursor={{ fill: "var(--bg-secondary)", opacity: 0.6 }}
                              formatter={(value) => [`${String(value)} 小时`, "学习时长"]}
                            />
                            <Bar dataKey="hours" fill="var(--chart-1)" radius={[6, 6, 0, 0]} maxBarSize={48} isAnimationActive={false} />
                          </BarChart>
                        </ResponsiveContainer>
                      </div>
                    ) : (
                      <ChartEmpty height={120} text="完成计时练习后，这里会按月显示练习时长" />
                    )}
                  </SectionCard>
                </section>

                <section>
                  <SectionHeading icon={TriangleAlert} title="薄弱知识点" note={`（共 ${report.weakPoints.length} 项）`} />
                  {report.weakPoints.length > 0 ? (
                    <>
                      <div className="grid gap-3 lg:grid-cols-2">
                        {report.weakPoints.slice(0, weakShown).map((point) => (
                          <WeakPointCard key={point.text} point={point} />
                        ))}
                      </div>
                      {weakRest > 0 && (
                        <Button variant="outlined" size="sm" className="mt-3 w-full" onClick={() => setWeakShown((shown) => shown + WEAK_POINT_STEP)} data-weak-points-more="">
                          {`显示更多（还有 ${weakRest} 项）`}
                        </Button>
                      )}
                    </>
                  ) : (
                    <p className="text-sm text-text-muted">练习中答错的知识点会列在这里</p>
                  )}
                </section>

                <section>
                  <SectionHeading icon={Lightbulb} title="AI 学习建议" note="基于学习数据智能生成" />
                  {report.suggestions.length > 0 ? (
                    <div className="grid gap-3 lg:grid-cols-2">
                      {report.suggestions.map((suggestion) => (
                        <SuggestionCard key={suggestion.id} suggestion={suggestion} onAction={() => act(suggestion)} onLater={() => toast("info", "功能开发中")} />
                      ))}
                    </div>
                  ) : (
                    <p className="text-sm text-text-muted">有了任务和练习记录后，这里会根据你的薄弱点和任务进度给出建议</p>
                  )}
                </section>
              </>
            )}

            <footer className="flex items-center justify-center gap-1.5 pb-2 text-xs text-text-muted">
              <Clock size={12} aria-hidden="true" />
              数据更新于 {localDay(new Date())}，建议每周查看一次优化建议
            </footer>
          </div>
        </div>
      </div>
    </PageTransition>
  );
}

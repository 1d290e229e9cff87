// The finished sets stored so far, newest first: when, which set, what score.
// Years of practice leave thousands: the newest are listed, and more on request.
import { History } from "lucide-react";
import { useEffect, useState } from "react";
import { errorText } from "../../bridge/errorText";
import { Button, Card, localMinute } from "../../kit";
import type { ExerciseRecordSummary } from "../exerciseRecord";
import { exerciseService } from "../exerciseService";

export const RECORDS_STEP = 20;

type RecordsRead = { records: ExerciseRecordSummary[]; total: number } | { failure: string };

/** Reads the records again whenever `version` changes (after a set was stored). */
export function ExerciseRecords({ version }: { version: number }) {
  const [read, setRead] = useState<RecordsRead>();
  const [limit, setLimit] = useState(RECORDS_STEP);

  useEffect(() => {
    let current = true;
    exerciseService.recentRecords(limit).then(
      (records) => current && setRead(records),
      (error: unknown) => {
        console.warn("[ExercisePage] Failed to read the exercise records:", error);
        if (current) setRead({ failure: errorText(error) });
      },
    );
    return () => {
      current = false;
    };
  }, [version, limit]);

  const rest = read && "records" in read ? read.total - read.records.length : 0;
  return (
    <section data-exercise-records="" data-records-loaded={read === undefined ? undefined : ""}>
      <Card className="flex flex-col gap-3">
        <div className="flex items-center gap-2 text-sm font-medium text-text-primary">
          <History className="size-4 text-brand-500" aria-hidden="true" />
          练习记录
          {read && "records" in read && read.total > 0 && <span className="text-xs font-normal text-text-tertiary">{`共 ${read.total} 次`}</span>}
        </div>
        {read === undefined && <p className="text-sm text-text-tertiary">加载中...</p>}
        {read && "failure" in read && <p className="text-sm text-error">{`练习记录读取失败：${read.failure}`}</p>}
        {read && "records" in read && read.records.length === 0 && <p className="text-sm text-text-tertiary">还没有练习记录，提交一套练习后会记在这里。</p>}
        {read && "records" in read && read.records.length > 0 && (
          <table className="w-full text-sm">
            <thead>
              <tr className="text-left text-xs text-text-tertiary">
                <th className="pb-1 font-normal">时间</th>
                <th className="pb-1 font-normal">练习</th>
                <th className="pb-1 text-right font-normal">得分</th>
              </tr>
            </thead>
            <tbody>
              {read.records.map((record) => (
                <tr key={record.id} className="border-t border-border-light" data-exercise-record="">
                  <td className="py-1.5 pr-3 whitespace-nowrap text-text-secondary tabular-nums">{localMinute(record.completedAt ?? record.createdAt)}</td>
                  <td className="py-1.5 pr-3 text-text-primary">{record.title}</td>
                  <td className="py-1.5 text-right whitespace-nowrap text-text-primary tabular-nums">
                    {`${record.score}%`}
                    <span className="ml-1 text-xs text-text-tertiary">{`(${record.correctCount}/${record.totalCount})`}</span>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        {rest > 0 && (
          <Button variant="outlined" size="sm" onClick={() => setLimit((shown) => shown + RECORDS_STEP)} data-exercise-records-more="">
            {`显示更早的记录（还有 ${rest} 次）`}
          </Button>
        )}
      </Card>
    </section>
  );
}

// Times shown to the user: "5 分钟前" and the local "YYYY-MM-DD HH:mm".
import dayjs from "dayjs";
import relativeTime from "dayjs/plugin/relativeTime";
import "dayjs/locale/zh-cn";

dayjs.extend(relativeTime);

export function timeAgo(iso: string): string {
  return dayjs(iso).locale("zh-cn").fromNow();
}

export function localMinute(iso: string): string {
  return dayjs(iso).format("YYYY-MM-DD HH:mm");
}

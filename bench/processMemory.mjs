// The resident memory of a program and of the web engine's page process it
// started, read from /proc. The page's process is found among the program's
// descendants (the engine may start it through a sandbox helper).
import { readdirSync, readFileSync } from "node:fs";

function status(pid) {
  try {
    return readFileSync(`/proc/${pid}/status`, "utf8");
  } catch {
    return null;
  }
}

const field = (text, name) => text.match(new RegExp(`^${name}:\\s*(.+)$`, "m"))?.[1];

function processes() {
  const list = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const text = status(entry);
    if (!text) continue;
    list.push({ pid: Number(entry), ppid: Number(field(text, "PPid")), name: field(text, "Name"), rssKib: Number.parseInt(field(text, "VmRSS") ?? "0", 10) });
  }
  return list;
}

/** The resident KiB of `pid` and of its web page processes (summed, usually one). */
export function programMemory(pid) {
  const all = processes();
  const byPid = new Map(all.map((p) => [p.pid, p]));
  const descends = (p) => {
    for (let at = p; at; at = byPid.get(at.ppid)) if (at.ppid === pid) return true;
    return false;
  };
  const pages = all.filter((p) => p.name === "WebKitWebProces" && descends(p));
  return {
    programKib: byPid.get(pid)?.rssKib ?? 0,
    webKib: pages.reduce((sum, p) => sum + p.rssKib, 0),
    webProcesses: pages.length,
  };
}

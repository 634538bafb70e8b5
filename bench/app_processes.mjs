// What the benchmarks read of the app's processes from /proc: the process tree of one app
// instance, each process's memory and processor time.

import { execFileSync } from "node:child_process";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { performance } from "node:perf_hooks";

const CLOCK_TICKS_PER_S = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

// A process and all its descendants: pid and a name telling the web engine's processes apart.
async function processTree(rootPid) {
  const parents = new Map();
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readFile(`/proc/${name}/stat`, "utf8").catch(() => null);
    if (stat) parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
  }
  const tree = [rootPid];
  for (let index = 0; index < tree.length; index += 1) {
    for (const [pid, parent] of parents) if (parent === tree[index]) tree.push(pid);
  }
  const processes = [];
  for (const pid of tree) {
    // The web engine's processes rewrite their command line into one text. Its renderers are
    // numbered in the order they started: the main window's comes first, a session window's later.
    const command = (await readFile(`/proc/${pid}/cmdline`, "utf8").catch(() => "")).replaceAll("\0", " ");
    const type = command.match(/--type=(\S+)/)?.[1];
    const renderer = command.match(/--renderer-client-id=(\d+)/)?.[1];
    const name = renderer ? `renderer ${renderer}` : (type ?? path.basename(command.split(" ")[0]));
    processes.push({ pid, name });
  }
  return processes;
}

// Proportional set size of a process and all its descendants, in MiB, with each one's share:
// a list of {pid, name, mib}.
export async function treePss(rootPid) {
  const shares = [];
  for (const { pid, name } of await processTree(rootPid)) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(() => "");
    shares.push({ pid, name, mib: Number(rollup.match(/^Pss:\s+(\d+) kB/m)?.[1] ?? 0) / 1024 });
  }
  return shares;
}

// User and system clock ticks each process of the tree has used so far, by pid.
async function treeTicks(rootPid) {
  const ticks = new Map();
  for (const { pid, name } of await processTree(rootPid)) {
    const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => null);
    if (!stat) continue;
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    ticks.set(pid, { name, ticks: Number(fields[11]) + Number(fields[12]) });
  }
  return ticks;
}

// Processor time each process of each tree used while `activity` ran, in % of one core: for
// each root, a list of {name, percent}.
export async function cpuDuring(rootPids, activity) {
  const before = await Promise.all(rootPids.map(treeTicks));
  const started = performance.now();
  await activity();
  const elapsedMs = performance.now() - started;
  const after = await Promise.all(rootPids.map(treeTicks));
  return after.map((ticksOf, index) =>
    [...ticksOf].map(([pid, { name, ticks }]) => ({
      name,
      percent: (100_000 * (ticks - (before[index].get(pid)?.ticks ?? 0))) / CLOCK_TICKS_PER_S / elapsedMs,
    })),
  );
}

// Figures of a live session between two app instances in two network namespaces (the same
// world as the end-to-end test): glass to glass, from a change drawn on the host's screen to its
// presentation in the controller's video; input, from the controller's key event to the event on
// the host's X display; and the memory (PSS) of each side during the session. Prints figures;
// asserts nothing about time. Needs root for the namespaces.
//
//   (cd tests/e2e && npm ci) && node bench/session_bench.mjs
//
// The app is found as for the shell tests (BRENVOLY_APP, or BRENVOLY_BUILD_DIR, default build/dev).

import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { recordWatermarks } from "../tests/e2e/controller_video.mjs";
import { sleep, waitFor } from "../tests/e2e/harness.mjs";
import { acceptSession, requestSession, signUpBoth, startProbe, startSessionWorld } from "../tests/e2e/session_world.mjs";

const CHANGES = Number(process.env.BENCH_CHANGES ?? 200);
const KEYS = 200;
// The host's own pace (ui/src/session/hostVideo.ts): the capture thread, the page's frame poll
// and the canvas stream each run at 15 per second, and a change waits on average half a period
// at each of them before any encoding, transport or playout.
const CAPTURE_PERIOD_MS = 1000 / 15;
const FRAME_POLL_MS = 67;
const CANVAS_STREAM_PERIOD_MS = 1000 / 15;

// Changes come at a pace a person could make them, not faster than the capture period.
const pause = () => sleep(CAPTURE_PERIOD_MS + Math.random() * CAPTURE_PERIOD_MS);

const monotonicMs = () => Number(process.hrtime.bigint()) / 1e6;

function percentiles(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
  return `p50 ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, min ${sorted[0].toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms (n=${sorted.length})`;
}

// The page's wall clock minus this process's monotonic clock, from the tightest of a few round trips.
async function pageClockOffset(page) {
  let best = null;
  for (let round = 0; round < 20; round += 1) {
    const before = monotonicMs();
    const pageNow = await page.evaluate(() => performance.timeOrigin + performance.now());
    const after = monotonicMs();
    if (!best || after - before < best.trip) best = { trip: after - before, offset: pageNow - (before + after) / 2 };
  }
  return best.offset;
}

// Proportional set size of a process and all its descendants, in MiB, with each one's share.
async function treePss(rootPid) {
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
  const shares = [];
  for (const pid of tree) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8").catch(() => "");
    // The web engine's processes rewrite their command line into one text.
    const command = (await readFile(`/proc/${pid}/cmdline`, "utf8").catch(() => "")).replaceAll("\0", " ");
    const type = command.match(/--type=(\S+)/)?.[1];
    const name = type ? `${type}${/--disable-gpu-compositing/.test(command) ? " (session window)" : ""}` : path.basename(command.split(" ")[0]);
    shares.push({ name, mib: Number(rollup.match(/^Pss:\s+(\d+) kB/m)?.[1] ?? 0) / 1024 });
  }
  return shares;
}

async function glassToGlass(world, probe, video) {
  await recordWatermarks(video, probe.width);
  const offset = await pageClockOffset(video);
  const latencies = [];
  let missed = 0;
  for (let change = 1; change <= CHANGES; change += 1) {
    const drawn = await probe.command(`code ${change}`, (line) => line.drawn === change);
    const drawnAt = Number(drawn.t) / 1e6 + offset;
    // A frame caught between two codes can read as any code, so only frames after the drawing count.
    const shown = await waitFor(`code ${change} in the video`, () =>
      video.evaluate(([code, since]) => window.__watermarks.find((seen) => seen.code === code && seen.at >= since)?.at, [change, drawnAt - 1]),
      { timeoutMs: 3000, intervalMs: 5 },
    ).catch(() => null);
    if (shown === null) missed += 1;
    else latencies.push(shown - drawnAt);
    await pause();
  }
  console.log(`glass to glass: ${percentiles(latencies)}; ${missed} of ${CHANGES} changes never shown`);
  const floor = (CAPTURE_PERIOD_MS + FRAME_POLL_MS + CANVAS_STREAM_PERIOD_MS) / 2;
  console.log(`  floor of the host's pace alone: capture every ${CAPTURE_PERIOD_MS.toFixed(1)} ms, frame poll every ${FRAME_POLL_MS} ms, ` +
    `canvas stream every ${CANVAS_STREAM_PERIOD_MS.toFixed(1)} ms: on average ${floor.toFixed(0)} ms before encoding, transport and playout`);
}

async function inputLatency(probe, video) {
  await video.focus("video.controller-runtime-video");
  const latencies = [];
  for (let key = 0; key < KEYS; key += 1) {
    probe.forget();
    const sentAt = monotonicMs();
    await video.keyboard.down("x");
    const pressed = await probe.next("the key on the host", (line) => line.event === "key_press", 3000);
    latencies.push(Number(pressed.t) / 1e6 - sentAt);
    await video.keyboard.up("x");
    await probe.next("the key's release on the host", (line) => line.event === "key_release", 3000);
  }
  console.log(`input (controller key event to the host's X display, CDP dispatch included): ${percentiles(latencies)}`);
}

async function printMemory(world, when) {
  for (const instance of [world.host, world.controller]) {
    const shares = await treePss(instance.app.process.pid);
    const total = shares.reduce((sum, share) => sum + share.mib, 0);
    const each = shares.map((share) => `${share.name} ${share.mib.toFixed(0)}`).join(", ");
    console.log(`memory of the ${instance.role} ${when}: PSS ${total.toFixed(0)} MiB (${each})`);
  }
}

const world = await startSessionWorld();
try {
  const { partnerId, shownCode } = await signUpBoth(world);
  const probe = await startProbe(world.host.desktop.display);
  const video = await acceptSession(world, await requestSession(world, partnerId, shownCode.replace("-", "")), probe);
  await printMemory(world, "at the session's start");
  await inputLatency(probe, video);
  for (let change = 1; change <= CHANGES; change += 1) {
    await probe.command(`code ${change}`, (line) => line.drawn === change);
    await pause();
  }
  await printMemory(world, `after ${CHANGES} changes of the screen and ${KEYS} keys`);
  // Reading every frame in the controller's page costs that page memory of its own: last.
  await glassToGlass(world, probe, video);
  await probe.stop();
} finally {
  await world.stop();
}

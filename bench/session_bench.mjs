// Figures of a live session between two app instances in two network namespaces (the same
// world as the end-to-end test): glass to glass, from a change drawn on the host's screen to its
// presentation in the controller's video; input, from the controller's key event to the event on
// the host's X display; the processor time of each process of both sides while the screen is
// still, while a strip of it changes 15 times a second and while the whole screen changes 15
// times a second, with the share of captured frames the host's page sent; and the memory (PSS)
// of each side during the session. Prints figures; asserts nothing about time. Needs root for
// the namespaces.
//
//   (cd tests/e2e && npm ci) && node bench/session_bench.mjs
//   BENCH_SCREEN=1920x1080 node bench/session_bench.mjs  the host's screen size (default 1280x800)
//   BENCH_LONG_MINUTES=10 node bench/session_bench.mjs   also: PSS each minute of that long a changing screen
//
// The app is found as for the shell tests (BRENVOLY_APP, or BRENVOLY_BUILD_DIR, default build/dev).

import { loadavg } from "node:os";
import { performance } from "node:perf_hooks";
import { cpuDuring, treePss } from "./app_processes.mjs";
import { recordWatermarks, videoSize } from "../tests/e2e/controller_video.mjs";
import { sleep, waitFor } from "../tests/e2e/harness.mjs";
import { acceptSession, requestSession, signUpBoth, startProbe, startSessionWorld } from "../tests/e2e/session_world.mjs";

const CHANGES = Number(process.env.BENCH_CHANGES ?? 200);
const KEYS = 200;
const PHASE_MS = 5000;
const LONG_MINUTES = Number(process.env.BENCH_LONG_MINUTES ?? 0);
const SCREEN = process.env.BENCH_SCREEN ?? "1280x800";
// The host's capture pace: 15 per second.
const CAPTURE_PERIOD_MS = 1000 / 15;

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

// Processor time of every process of both sides while `activity` runs, in % of one core.
async function printCpu(world, what, activity) {
  const instances = [world.host, world.controller];
  const sharesOf = await cpuDuring(instances.map((instance) => instance.app.process.pid), activity);
  instances.forEach((instance, index) => {
    const shares = sharesOf[index];
    const total = shares.reduce((sum, share) => sum + share.percent, 0);
    const each = shares.filter((share) => share.percent >= 0.05).map((share) => `${share.name} ${share.percent.toFixed(1)}`);
    console.log(`cpu of the ${instance.role}, ${what}: ${total.toFixed(1)} % of one core (${each.join(", ") || "none"}); ` +
      `load ${loadavg().map((value) => value.toFixed(1)).join(" ")}`);
  });
}

// Counts the frames the host's session page makes for its video track.
async function countHostSends(world) {
  const page = await world.host.app.page("host-session-indicator");
  await page.evaluate(() => {
    if (window.__sentFrames !== undefined) return;
    window.__sentFrames = 0;
    window.VideoFrame = class extends VideoFrame {
      constructor(...args) {
        super(...args);
        window.__sentFrames += 1;
      }
    };
  });
  return () => page.evaluate(() => window.__sentFrames);
}

// Changes the strip (`what` "code"), or the whole screen (`what` "scene"), 15 times a second
// for `ms`; answers the number to show next.
async function changeScreen(probe, ms, firstCode, what = "code") {
  const end = performance.now() + ms;
  let code = firstCode;
  const answered = what === "code" ? (line) => line.drawn === code : (line) => line.scene === code;
  while (performance.now() < end) {
    const started = performance.now();
    await probe.command(`${what} ${code}`, answered);
    code = (code + 1) % 65536;
    await sleep(Math.max(0, CAPTURE_PERIOD_MS - (performance.now() - started)));
  }
  return code;
}

// Processor time while `what` changes 15 times a second, and the share of the frames captured
// meanwhile that the host's page sent.
async function printChangingCpuAndFrames(world, probe, what, firstCode, description) {
  const sent = await countHostSends(world);
  const before = { metrics: await world.host.call("desktop_capture_metrics"), sent: await sent() };
  await printCpu(world, `${description} changing 15 times a second`, () => changeScreen(probe, PHASE_MS, firstCode, what));
  const after = { metrics: await world.host.call("desktop_capture_metrics"), sent: await sent() };
  const captured = after.metrics.encodedFrames - before.metrics.encodedFrames;
  const shown = after.sent - before.sent;
  console.log(`frames the host's page sent while ${description} changed: ${shown} of ${captured} captured ` +
    `(${((100 * shown) / captured).toFixed(0)} %; captures between two changes repeat the picture and are not sent); ` +
    `capture dropped ${after.metrics.droppedFrames - before.metrics.droppedFrames} frames from its queue meanwhile`);
}

async function printCpuAndFrames(world, probe) {
  await sleep(2000);  // the session's own start settles
  await printCpu(world, "screen still, the host's indicator open as a bar", () => sleep(PHASE_MS));
  const indicator = await world.host.app.page("host-session-indicator");
  await indicator.waitForSelector(".host-indicator-minimal");
  await printCpu(world, "screen still, the host's indicator folded to its dot", () => sleep(PHASE_MS));
  await printChangingCpuAndFrames(world, probe, "code", 1000, "a strip");
  await printChangingCpuAndFrames(world, probe, "scene", 1000, `the whole ${SCREEN} screen`);
  await probe.command("pattern", (line) => line.painted);
}

// Each process's PSS once a minute: the web engine collects a page's garbage in rare full
// collections, so a small page's memory rises and falls back within minutes; a series tells
// that from a leak where two samples cannot.
async function printLongRunMemory(world, probe) {
  const series = new Map();
  let code = 2000;
  for (let minute = 1; minute <= LONG_MINUTES; minute += 1) {
    code = await changeScreen(probe, 60_000, code);
    for (const instance of [world.host, world.controller]) {
      // Two processes can share a name (the web engine's zygotes).
      for (const { pid, name, mib } of await treePss(instance.app.process.pid)) {
        const key = `${instance.role} ${name} (pid ${pid})`;
        series.set(key, [...(series.get(key) ?? []), mib]);
      }
    }
  }
  console.log(`memory (PSS, MiB) each minute of ${LONG_MINUTES} minutes of a changing screen:`);
  for (const [key, values] of series) {
    const last = values.at(-1);
    console.log(`  ${key}: ${values.map((mib) => mib.toFixed(0)).join(" ")}; last ${((100 * (last - values[0])) / values[0]).toFixed(0)} % ` +
      `from the first minute, highest ${((100 * (Math.max(...values) - values[0])) / values[0]).toFixed(0)} %`);
  }
  await printMemory(world, `after ${LONG_MINUTES} minutes of a changing screen`);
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
    if (instance === world.host) {
      // The host's session window opened with the session: its renderer is the host's newest.
      const number = (share) => Number(share.name.match(/^renderer (\d+)$/)?.[1] ?? -1);
      const window = shares.reduce((newest, share) => (number(share) > number(newest) ? share : newest));
      console.log(`  of which the host's session window (${window.name}): ${window.mib.toFixed(0)} MiB`);
    }
  }
}

const world = await startSessionWorld({ hostScreen: SCREEN });
try {
  const { partnerId, shownCode } = await signUpBoth(world);
  const probe = await startProbe(world.host.desktop.display);
  const video = await acceptSession(world, await requestSession(world, partnerId, shownCode.replace("-", "")), probe);
  await printMemory(world, "at the session's start");
  await printCpuAndFrames(world, probe);
  console.log(`size of the controller's video after the changing screens: ${await videoSize(video)} (the host's screen ${SCREEN})`);
  await inputLatency(probe, video);
  for (let change = 1; change <= CHANGES; change += 1) {
    await probe.command(`code ${change}`, (line) => line.drawn === change);
    await pause();
  }
  await printMemory(world, `after ${CHANGES} changes of the screen and ${KEYS} keys`);
  if (LONG_MINUTES > 1) await printLongRunMemory(world, probe);
  // Reading every frame in the controller's page costs that page memory of its own: last.
  await glassToGlass(world, probe, video);
  await probe.stop();
} finally {
  await world.stop();
}

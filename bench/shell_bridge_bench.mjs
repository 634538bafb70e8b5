// Figures of the desktop shell under a private X server: start-up time to the main window's
// first paint, the round trip of a command through the bridge with a small and with a 100 KB
// argument, and the processor time small calls at a poll's pace cost the app's processes. Prints
// figures; asserts nothing about time.
//
//   (cd tests/e2e && npm ci) && node bench/shell_bridge_bench.mjs
//
// The app is found as for the shell tests (BRENVOLY_APP, or BRENVOLY_BUILD_DIR, default build/dev).

import { cpuDuring } from "./app_processes.mjs";
import { makeProfile, sleep, startApp, startDesktop, waitFor } from "../tests/e2e/harness.mjs";

const startRuns = 5;
const smallCalls = 2000;
const largeCalls = 200;
// Frames every 67 ms and signalling every 40 ms.
const pacedCallsPerSecond = 40;
const pacedSeconds = 10;

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const mean = sorted.reduce((sum, value) => sum + value, 0) / sorted.length;
  return `median ${at(0.5).toFixed(3)} ms, p95 ${at(0.95).toFixed(3)} ms, mean ${mean.toFixed(3)} ms (n=${sorted.length})`;
}

async function firstPaintAfterLaunch(app) {
  const page = await app.page("main");
  const paintedAt = await waitFor("the first paint", () =>
    page.evaluate(() => {
      const paint = performance.getEntriesByName("first-paint")[0];
      return paint ? performance.timeOrigin + paint.startTime : undefined;
    }),
  );
  return paintedAt - app.startedAt;
}

// Sequential calls from the page, each timed there from invoke to the settled promise.
function roundTrips(page, command, args, count) {
  return page.evaluate(
    async ([name, values, times]) => {
      const { invoke } = window.__BRENVOLY_INTERNALS__;
      const samples = [];
      for (let i = 0; i < times; i += 1) {
        const started = performance.now();
        await invoke(name, values);
        samples.push(performance.now() - started);
      }
      return samples;
    },
    [command, args, count],
  );
}

// Calls spaced as a poll's are, each waking the threads it passes anew.
function pacedCalls(page, command, perSecond, seconds) {
  return page.evaluate(
    ([name, rate, duration]) =>
      new Promise((resolve) => {
        const { invoke } = window.__BRENVOLY_INTERNALS__;
        const timer = setInterval(() => void invoke(name, {}), 1000 / rate);
        setTimeout(() => resolve(clearInterval(timer)), duration * 1000);
      }),
    [command, perSecond, seconds],
  );
}

async function cpuPercent(app, activity) {
  const [shares] = await cpuDuring([app.process.pid], activity);
  return shares.reduce((sum, share) => sum + share.percent, 0);
}

const desktop = await startDesktop();
try {
  const startUps = [];
  for (let run = 0; run < startRuns; run += 1) {
    const profile = await makeProfile();
    const app = await startApp(desktop, { profile });
    try {
      startUps.push(await firstPaintAfterLaunch(app));
    } finally {
      await app.stop();
      await profile.remove();
    }
  }
  console.log(`start-up to the main window's first paint: ${summary(startUps)}`);

  const profile = await makeProfile();
  const app = await startApp(desktop, { profile });
  try {
    const page = await app.page("main");
    await roundTrips(page, "is_host_background", {}, 200);
    console.log(`round trip, no argument (is_host_background): ${summary(await roundTrips(page, "is_host_background", {}, smallCalls))}`);
    const idle = await cpuPercent(app, () => sleep(pacedSeconds * 1000));
    const paced = await cpuPercent(app, () => pacedCalls(page, "is_host_background", pacedCallsPerSecond, pacedSeconds));
    console.log(`processor time of the app's processes together, idle: ${idle.toFixed(1)} % of one core; ` +
      `calling ${pacedCallsPerSecond} times a second (a host's session page polls that often): ${paced.toFixed(1)} %, ` +
      `${((10 * (paced - idle)) / pacedCallsPerSecond).toFixed(2)} ms a call`);
    const large = { stage: "bench", sessionId: null, details: { blob: "x".repeat(100 * 1024) } };
    console.log(`round trip, 100 KB argument (remote_runtime_diagnostic): ${summary(await roundTrips(page, "remote_runtime_diagnostic", large, largeCalls))}`);
  } finally {
    await app.stop();
    await profile.remove();
  }
} finally {
  await desktop.stop();
}

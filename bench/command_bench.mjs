// Latency of commands called from the page of a signed-in app against the service stand-in
// over loopback: a local command and two remote commands, cold (the first call after launch)
// and warm (50 calls in a row). How much of a remote command the new connection and its TLS
// handshake take is split out by http_client_bench. Prints figures; asserts nothing about time.
//
//   (cd devservice && npm run build) && (cd tests/e2e && npm ci) && node bench/command_bench.mjs
//
// The app is found as for the shell tests (BRENVOLY_APP, or BRENVOLY_BUILD_DIR, default build/dev).

import { loadavg } from "node:os";
import { startAccountDesktop } from "../tests/e2e/account_world.mjs";
import { startApp } from "../tests/e2e/harness.mjs";

const launches = 5;
const warmCalls = 50;
const commands = ["get_local_device_info", "remote_devices", "remote_passcode_status"];
const account = { firstName: "Bench", lastName: "Mark", email: "bench@example.com", password: "Bench-Passw0rd!" };

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return `median ${quantile(sorted, 0.5).toFixed(2)} ms, p95 ${quantile(sorted, 0.95).toFixed(2)} ms (n=${sorted.length})`;
}

// Sequential calls from the page, each timed there from invoke to the settled promise; a
// failed call ends the run, since its time would not be a command's.
function timedCalls(page, command, count) {
  return page.evaluate(
    async ([name, times]) => {
      const { invoke } = window.__BRENVOLY_INTERNALS__;
      const samples = [];
      for (let i = 0; i < times; i += 1) {
        const started = performance.now();
        await invoke(name, {});
        samples.push(performance.now() - started);
      }
      return samples;
    },
    [command, count],
  );
}

const { desktop, profile, env, stop } = await startAccountDesktop();
try {
  console.log(`load average before: ${loadavg().map((value) => value.toFixed(2)).join(" ")}`);
  let app = await startApp(desktop, { profile, env });
  await (await app.page("main")).evaluate(async (details) => {
    const { invoke } = window.__BRENVOLY_INTERNALS__;
    await invoke("auth_signup", details);
    await invoke("auth_login", { email: details.email, password: details.password });
  }, account);
  await app.stop();

  const cold = Object.fromEntries(commands.map((name) => [name, []]));
  const warm = Object.fromEntries(commands.map((name) => [name, []]));
  for (let launch = 0; launch < launches; launch += 1) {
    app = await startApp(desktop, { profile, env });
    const page = await app.page("main");
    await page.waitForFunction(() => document.querySelector(".desktop-shell"), null, { timeout: 30000 });
    for (const name of commands) cold[name].push(...(await timedCalls(page, name, 1)));
    if (launch === 0) {
      for (const name of commands) warm[name].push(...(await timedCalls(page, name, warmCalls)));
    }
    await app.stop();
  }

  for (const name of commands) {
    console.log(`${name} cold (first call after launch): ${summary(cold[name])}`);
    console.log(`${name} warm: ${summary(warm[name])}`);
  }
  console.log(`load average after: ${loadavg().map((value) => value.toFixed(2)).join(" ")}`);
} finally {
  await stop();
}

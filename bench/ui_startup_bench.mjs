// Figures of the front end: time from launch to the signed-in main window's first paint of
// the shell (a saved session restored against the service stand-in), and the size of the
// production build's script and stylesheet. Prints figures; asserts nothing about time.
//
//   (cd tests/e2e && npm ci) && node bench/ui_startup_bench.mjs
//
// The app is found as for the shell tests (BRENVOLY_APP, or BRENVOLY_BUILD_DIR, default build/dev).

import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { brotliCompressSync, gzipSync } from "node:zlib";
import { startAccountDesktop } from "../tests/e2e/account_world.mjs";
import { appBinary, startApp } from "../tests/e2e/harness.mjs";

const runs = 5;
const account = { firstName: "Bench", lastName: "Mark", email: "bench@example.com", password: "Bench-Passw0rd!" };

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const mean = sorted.reduce((sum, value) => sum + value, 0) / sorted.length;
  return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(0)} ms, min ${sorted[0].toFixed(0)} ms, max ${sorted.at(-1).toFixed(0)} ms, mean ${mean.toFixed(0)} ms (n=${sorted.length})`;
}

// Wall-clock time of the page's first paint (the restoring screen).
async function firstPaintAt(page) {
  const handle = await page.waitForFunction(() => {
    const paint = performance.getEntriesByName("first-paint")[0];
    return paint && performance.timeOrigin + paint.startTime;
  });
  return handle.jsonValue();
}

// Wall-clock time of the first animation frame that shows the signed-in shell.
async function shellPaintedAt(page) {
  const handle = await page.waitForFunction(
    () => document.querySelector(".desktop-shell") && performance.timeOrigin + performance.now(),
    null,
    { polling: "raf", timeout: 30000 },
  );
  return handle.jsonValue();
}

async function bundleSizes() {
  const assets = path.join(path.dirname(appBinary), "ui-dist/assets");
  const lines = [];
  for (const name of (await readdir(assets)).filter((file) => /\.(js|css)$/.test(file))) {
    const bytes = await readFile(path.join(assets, name));
    lines.push(
      `${name}: ${(bytes.length / 1024).toFixed(1)} KB uncompressed, ${(gzipSync(bytes).length / 1024).toFixed(1)} KB gzip, ` +
        `${(brotliCompressSync(bytes).length / 1024).toFixed(1)} KB brotli`,
    );
  }
  return lines;
}

const { desktop, profile, env, stop } = await startAccountDesktop();
try {
  let app = await startApp(desktop, { profile, env });
  const page = await app.page("main");
  await page.evaluate(async (details) => {
    const { invoke } = window.__BRENVOLY_INTERNALS__;
    await invoke("auth_signup", details);
    await invoke("auth_login", { email: details.email, password: details.password });
  }, account);
  await app.stop();

  const firstPaints = [];
  const shells = [];
  // Process and web view start-up: launch to the page's navigation start.
  const navigations = [];
  // The back end's share: one restore (keyring, token refresh, device check) once loaded.
  const restores = [];
  for (let run = 0; run < runs; run += 1) {
    app = await startApp(desktop, { profile, env });
    const runPage = await app.page("main");
    shells.push((await shellPaintedAt(runPage)) - app.startedAt);
    firstPaints.push((await firstPaintAt(runPage)) - app.startedAt);
    navigations.push((await runPage.evaluate(() => performance.timeOrigin)) - app.startedAt);
    restores.push(await runPage.evaluate(async () => {
      const started = performance.now();
      await window.__BRENVOLY_INTERNALS__.invoke("auth_restore");
      return performance.now() - started;
    }));
    await app.stop();
  }
  console.log(`launch to the page's navigation start: ${summary(navigations)}`);
  console.log(`launch to first paint (restoring screen): ${summary(firstPaints)}`);
  console.log(`launch to signed-in shell painted: ${summary(shells)}`);
  console.log(`one auth_restore call from the loaded page: ${summary(restores)}`);
  for (const line of await bundleSizes()) console.log(`front end ${line}`);
} finally {
  await stop();
}

// Runs the app for real under a private X server with a tray host, each instance with its
// own HOME and XDG folders, and drives its web views over the remote-debugging port.

import { spawn, execFile } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, mkdir, readFile, rm } from "node:fs/promises";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { chromium } from "playwright-core";

const run = promisify(execFile);
const repositoryRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

export const buildDirectory = process.env.BRENVOLY_BUILD_DIR ?? path.join(repositoryRoot, "build/dev");
export const appBinary = process.env.BRENVOLY_APP ?? path.join(buildDirectory, "src/platform/qt/brenvoly-remote");
const wmDeleteWindow = path.join(buildDirectory, "tests/wm_delete_window");

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// How long any wait for something that must happen may take: a server, a window, a page, a
// frame, a process. Far above the app's own limits, so that a busy machine makes a test slower
// instead of failing it; only a test of a time-out measures a shorter one.
export const PATIENCE_MS = 120_000;

// Polls `probe` until it returns something other than undefined/false.
export async function waitFor(what, probe, { intervalMs = 100 } = {}) {
  const deadline = Date.now() + PATIENCE_MS;
  for (;;) {
    const value = await probe();
    if (value !== undefined && value !== false && value !== null) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(intervalMs);
  }
}

// Settles as `promise` does, or with null once the patience is spent; no timer outlives it.
function withinPatience(promise) {
  let timer;
  const spent = new Promise((resolve) => (timer = setTimeout(() => resolve(null), PATIENCE_MS)));
  return Promise.race([promise, spent]).finally(() => clearTimeout(timer));
}

// Every process group started here, so that a test run that is interrupted ends them too.
const runningGroups = new Set();
function killRunningGroups() {
  for (const pid of runningGroups) {
    try {
      process.kill(-pid, "SIGKILL");
    } catch {
      // Already gone.
    }
  }
}
process.on("exit", killRunningGroups);
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  process.once(signal, () => {
    killRunningGroups();
    process.kill(process.pid, signal);
  });
}

// Children get their own process group, so that stopping one also ends what it started.
export function startProcess(command, args, options) {
  const child = spawn(command, args, { detached: true, ...options });
  runningGroups.add(child.pid);
  child.exited = once(child, "exit").then(([code, signal]) => {
    runningGroups.delete(child.pid);
    return { code, signal };
  });
  return child;
}

export async function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const signalGroup = (signal) => {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // Already gone.
    }
  };
  signalGroup("SIGTERM");
  const stopped = await withinPatience(child.exited);
  if (!stopped) {
    signalGroup("SIGKILL");
    await child.exited;
  }
}

// How often a window is searched for again when it was re-made between the search and the send.
const closeAttempts = 5;
// wm_delete_window's exit code for a window id that names no window (any more).
const noSuchWindow = 3;

// A private X server (display number chosen by the server) with a tray host on it, unless
// `tray` is false: a desktop that has none. `screen` is its size, WIDTHxHEIGHT. With
// `windowManager`, a window manager runs on it too; without, nothing acts on a window's requests
// to its manager (its state, its stacking).
export async function startDesktop({ tray: withTray = true, screen = "1280x800", windowManager = false } = {}) {
  const xvfb = startProcess("Xvfb", ["-displayfd", "3", "-screen", "0", `${screen}x24`, "-noreset", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  let announced = "";
  xvfb.stdio[3].on("data", (chunk) => (announced += chunk));
  const display = await waitFor("the X server to start", () => {
    if (xvfb.exitCode !== null) throw new Error("Xvfb exited at start");
    return announced.includes("\n") ? `:${announced.trim()}` : undefined;
  });
  const tray = withTray && startProcess("trayer", ["--edge", "top", "--align", "left", "--widthtype", "request", "--height", "32"], {
    stdio: "ignore",
    env: { PATH: process.env.PATH, DISPLAY: display },
  });
  // The manager writes its log under its HOME: one of its own, off the user's.
  const managerHome = windowManager && (await mkdtemp(path.join(tmpdir(), "brenvoly-wm-")));
  const manager = windowManager && startProcess("openbox", ["--sm-disable"], {
    stdio: "ignore",
    env: { PATH: process.env.PATH, DISPLAY: display, HOME: managerHome },
  });
  const desktop = {
    display,
    async windowTree() {
      const { stdout } = await run("xwininfo", ["-root", "-tree"], { env: { ...process.env, DISPLAY: display } });
      return stdout;
    },
    async isViewable(windowId) {
      const { stdout } = await run("xwininfo", ["-id", windowId], { env: { ...process.env, DISPLAY: display } });
      return stdout.includes("Map State: IsViewable");
    },
    async xdotool(...args) {
      const { stdout } = await run("xdotool", args, { env: { ...process.env, DISPLAY: display } });
      return stdout;
    },
    async xprop(...args) {
      const { stdout } = await run("xprop", args, { env: { ...process.env, DISPLAY: display } });
      return stdout;
    },
    // The ids of the windows with exactly this title.
    async windowsTitled(title) {
      return (await desktop.xdotool("search", "--name", `^${title}$`).catch(() => "")).split("\n").filter(Boolean);
    },
    // What a window manager does when the user clicks a window's close button. A window that is
    // re-made between the search and the send (gone, or not there yet) is searched for again.
    async askToClose(title) {
      let missed;
      for (let attempt = 0; attempt < closeAttempts; attempt += 1) {
        const ids = await desktop.windowsTitled(title);
        if (ids.length > 1) throw new Error(`${ids.length} windows are titled "${title}"`);
        if (ids.length === 0) {
          missed = `no window is titled "${title}"`;
        } else {
          const sent = await run(wmDeleteWindow, [ids[0]], { env: { ...process.env, DISPLAY: display } }).then(
            () => true,
            (error) => {
              if (error.code !== noSuchWindow) throw error;
              return false;
            },
          );
          if (sent) return;
          missed = `window ${ids[0]} titled "${title}" went before the close request reached it`;
        }
        await sleep(100);
      }
      throw new Error(`${missed}, ${closeAttempts} times`);
    },
    async stop() {
      if (manager) {
        await stopProcess(manager);
        await rm(managerHome, { recursive: true, force: true });
      }
      if (tray) await stopProcess(tray);
      await stopProcess(xvfb);
    },
  };
  if (tray) await waitFor("the tray host", async () => (await desktop.windowTree()).includes('("panel" "trayer")'));
  if (manager) await waitFor("the window manager", async () => (await desktop.xprop("-root", "_NET_SUPPORTING_WM_CHECK")).includes("window id"));
  return desktop;
}

async function freePort() {
  const server = createServer();
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  server.close();
  await once(server, "close");
  return port;
}

// A HOME with its own XDG folders: instances with different profiles share nothing.
export async function makeProfile() {
  const home = await mkdtemp(path.join(tmpdir(), "brenvoly-shell-"));
  const folders = {
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, "config"),
    XDG_STATE_HOME: path.join(home, "state"),
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    XDG_RUNTIME_DIR: path.join(home, "runtime"),
  };
  for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true, mode: 0o700 });
  return {
    env: folders,
    async diagnostics() {
      const file = path.join(folders.XDG_STATE_HOME, "com.halvorinex.remote/logs/remote-runtime-diagnostic.log");
      const text = await readFile(file, "utf8").catch(() => "");
      return text.split("\n").filter(Boolean).map((line) => JSON.parse(line));
    },
    remove: () => rm(home, { recursive: true, force: true }),
  };
}

function appEnvironment(desktop, profile, extra = {}) {
  return {
    PATH: process.env.PATH,
    LANG: "C.UTF-8",
    DISPLAY: desktop.display,
    QT_QPA_PLATFORM: "xcb",
    // No session bus: the tray goes to the X tray host, and nothing starts a bus daemon.
    DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent",
    // The web view's sandbox cannot run as root; the product itself never turns it off.
    ...(process.getuid() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: "1" } : {}),
    ...profile.env,
    ...extra,
  };
}

// The app's network when it shares this process's: its debugging port on this loopback.
const sameNetwork = {
  debuggingPort: freePort,
  wrap: (command, args) => [command, args],
  reach: async (port) => `http://127.0.0.1:${port}`,
};

// Starts the app and connects to its web views. `args` follow the program's path; `env`
// adds to or replaces the app's environment; `network` runs it elsewhere (network_namespaces.mjs).
export async function startApp(desktop, { profile, args = [], env = {}, network = sameNetwork } = {}) {
  const port = await network.debuggingPort();
  const startedAt = Date.now();
  const [command, commandArgs] = network.wrap(appBinary, args);
  const child = startProcess(command, commandArgs, {
    stdio: ["ignore", "pipe", "pipe"],
    env: appEnvironment(desktop, profile, { ...env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` }),
  });
  return attachApp(child, network.reach(port), startedAt);
}

// Connects to the web views of the app that `child` runs (the app itself, or a script that
// starts it with QTWEBENGINE_REMOTE_DEBUGGING passed on) at `reachEndpoint`, a promise of the
// debugging endpoint's http URL, and keeps what the child writes. `stop` ends the child's
// process group.
export async function attachApp(child, reachEndpoint, startedAt = Date.now()) {
  const output = [];
  child.stdout.on("data", (chunk) => output.push(chunk));
  child.stderr.on("data", (chunk) => output.push(chunk));
  const endpoint = await reachEndpoint;
  await waitFor("the app's remote-debugging port", async () => {
    if (child.exitCode !== null) throw new Error(`the app exited at start:\n${Buffer.concat(output)}`);
    return fetch(`${endpoint}/json/version`).then((reply) => reply.ok, () => false);
  });
  const browser = await chromium.connectOverCDP(endpoint, { noDefaults: true, timeout: PATIENCE_MS });
  // Uncaught errors and unhandled rejections of every page this launch opens.
  const pageErrors = [];
  const watch = (page) => page.on("pageerror", (error) => pageErrors.push(`${page.url()}: ${error}`));
  for (const context of browser.contexts()) {
    context.setDefaultTimeout(PATIENCE_MS);
    context.pages().forEach(watch);
    context.on("page", watch);
  }

  const app = {
    pageErrors: () => [...pageErrors],
    process: child,
    // Wall-clock time of the launch, comparable with a page's performance.timeOrigin.
    startedAt,
    exited: child.exited,
    output: () => Buffer.concat(output).toString("utf8"),
    // The page of the window with this label, once its script has started.
    page(label) {
      return waitFor(`the page of window "${label}"`, async () => {
        for (const page of browser.contexts().flatMap((context) => context.pages())) {
          const pageLabel = await page.evaluate(() => window.__BRENVOLY_INTERNALS__?.label).catch(() => undefined);
          if (pageLabel === label) return page;
        }
        return undefined;
      });
    },
    // Calls a command from the window's page: {ok: value} or {error: failure}.
    async call(label, command, args) {
      const page = await app.page(label);
      return page.evaluate(
        ([name, values]) =>
          window.__BRENVOLY_INTERNALS__.invoke(name, values).then(
            (value) => ({ ok: value }),
            (error) => ({ error }),
          ),
        [command, args],
      );
    },
    async stop() {
      await stopProcess(child);
      await browser.close().catch(() => {});
    },
  };
  return app;
}

// A command's value, called from the main window's page; a failure throws.
export async function callOk(app, command, args) {
  const answer = await app.call("main", command, args);
  if (!("ok" in answer)) throw new Error(`${command} failed: ${JSON.stringify(answer.error)}`);
  return answer.ok;
}

// One app on a desktop and profile of its own, for the tests of a file.
export async function startLoneApp() {
  const desktop = await startDesktop();
  const profile = await makeProfile();
  const app = await startApp(desktop, { profile });
  return {
    desktop,
    profile,
    app,
    async stop() {
      await app.stop();
      await profile.remove();
      await desktop.stop();
    },
  };
}

// Closes every window of the app but the main one, and shows that one: what a test opened goes
// before the next test, also when it failed before its own close.
export async function closeAllButMain(app) {
  const open = () => callOk(app, "plugin:window|get_all_windows");
  for (const label of await open()) {
    if (label !== "main") await callOk(app, "plugin:window|close", { label });
  }
  await waitFor("no window but the main one", async () => (await open()).every((label) => label === "main"));
  await callOk(app, "plugin:window|show", { label: "main" });
}

// Clicks a control on a window's page that closes that window, and waits until the shell lists the
// window no more. The click waits on nothing after it, since the page may be gone before the click
// call returns; a failure counts only while the window is still there.
export async function clickClosingItsWindow(app, page, selector) {
  const label = await page.evaluate(() => window.__BRENVOLY_INTERNALS__.label);
  const open = async () => (await callOk(app, "plugin:window|get_all_windows")).includes(label);
  const failure = await page.click(selector, { noWaitAfter: true }).then(() => null, (error) => error);
  if (failure && !page.isClosed() && (await open())) throw failure;
  await waitFor(`window "${label}" to close`, async () => !(await open()));
}

// Opens a front-end window the way the window manager does: the payload first, then the window.
export async function openWithPayload(app, label, payload, options) {
  const main = await app.page("main");
  await main.evaluate(([key, value]) => localStorage.setItem(key, JSON.stringify(value)), [`brenvoly:remote-window-payload:${label}`, payload]);
  await callOk(app, "plugin:webview|create_webview_window", { options: { label, visible: true, ...options } });
  return app.page(label);
}

// Launches the program once more with the same profile and waits for that launch to end.
export async function launchAgain(desktop, profile, args = []) {
  const child = startProcess(appBinary, args, { stdio: "ignore", env: appEnvironment(desktop, profile) });
  const ended = await withinPatience(child.exited);
  if (!ended) {
    await stopProcess(child);
    throw new Error("the second launch did not end");
  }
  return ended;
}

// The tray icon of the app: the window of its class inside the tray host's panel.
export function trayIconGeometry(windowTree) {
  const lines = windowTree.split("\n");
  const panel = lines.findIndex((line) => line.includes('("panel" "trayer")'));
  if (panel < 0) return undefined;
  const depth = (line) => line.search(/\S/);
  for (const line of lines.slice(panel + 1)) {
    if (depth(line) <= depth(lines[panel])) break;
    if (line.includes('("brenvoly-remote" "com.halvorinex.remote")')) return absoluteGeometry(line);
  }
  return undefined;
}

// Windows of the app's class outside the tray, with their ids and absolute geometry.
export function appWindows(windowTree) {
  return windowTree
    .split("\n")
    .filter((line) => line.includes('("brenvoly-remote" "com.halvorinex.remote")'))
    .map((line) => ({ id: line.trim().split(/\s+/)[0], ...absoluteGeometry(line) }));
}

function absoluteGeometry(line) {
  const match = line.match(/(\d+)x(\d+)\S*\s+\+(-?\d+)\+(-?\d+)\s*$/);
  if (!match) return undefined;
  return { width: Number(match[1]), height: Number(match[2]), x: Number(match[3]), y: Number(match[4]) };
}

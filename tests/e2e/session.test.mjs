// The product's main job end to end: one computer reaches another by partner ID and access code,
// the host's user accepts, the controller sees the host's screen and its mouse and keys act on
// the host, and both sides end cleanly. Two app instances in two network namespaces, the service
// stand-in between them (session_world.mjs).

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { buildDirectory, clickClosingItsWindow, sleep, waitFor } from "./harness.mjs";
import { layoutProblems } from "./layout_check.mjs";
import { recordWatermarks, videoPosition, videoShowsPattern, videoSize } from "./controller_video.mjs";
import { acceptSession, indicatorAction, openIndicatorControls, password, requestSession, signUpBoth, startProbe, startSessionWorld } from "./session_world.mjs";

// The live session's windows join the layout test's screenshots.
const layoutScreens = path.join(buildDirectory, "e2e-screens/layout");

// Where a click lands on the host after scaling both ways.
const POSITION_TOLERANCE = 8;

let world;
let host;
let controller;
let probe;
let partnerId;
let accessCode;

const hostMain = () => host.app.page("main");
const controllerMain = () => controller.app.page("main");
const controllerWindow = () => controller.app.page("controller-session");
const windows = async (instance) => instance.call("plugin:window|get_all_windows");

// Presses one of the host indicator's controls; the indicator folds back to its bar after.
async function pressIndicatorAction(label) {
  const indicator = await indicatorAction(host, label);
  await indicator.waitForSelector(".host-indicator-summary");
}

// The controller's runtime-log stages so far.
async function stages(instance) {
  const text = await instance.logs();
  return text.split("\n").flatMap((line) => {
    if (!line.startsWith("{")) return [];
    try {
      return [JSON.parse(line).stage];
    } catch {
      return [];
    }
  });
}

// Network namespaces need root; the CI machine runs the suites as root.
const skip = process.getuid() !== 0 && "making network namespaces needs root";

before(async () => {
  if (skip) return;
  world = await startSessionWorld();
  ({ host, controller } = world);
});

after(async () => {
  await probe?.stop();
  await world?.stop();
});

describe("a session between two computers", { skip }, () => {
  test("both users sign up; the host shows its partner ID and an access code", async () => {
    const shown = await signUpBoth(world);
    assert.equal(shown.partnerId, host.deviceId);
    assert.match(shown.shownCode, /^[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    partnerId = shown.partnerId;
    accessCode = shown.shownCode.replace("-", "");
    probe = await startProbe(host.desktop.display);
  });

  test("the controller connects by ID and code; the host accepts in the overlay and its screen shows", async () => {
    const overlay = await requestSession(world, partnerId, accessCode);
    const request = await overlay.textContent(".host-request-runtime");
    assert.match(request, /Carl Berg requests access/);
    assert.match(request, /View and control/);
    await acceptSession(world, overlay, probe);
    assert.ok(!(await windows(host)).includes("host-request-overlay"));
  });

  // Screen content keeps its size while it changes fast: text must stay readable.
  test("the controller's picture keeps the host's screen size while the whole screen changes", async () => {
    const video = await controllerWindow();
    for (let scene = 1; scene <= 45; scene += 1) {
      await probe.command(`scene ${scene}`, (line) => line.scene === scene);
      await sleep(67);
    }
    assert.equal(await videoSize(video), `${probe.width}x${probe.height}`);
    await probe.command("pattern", (line) => line.painted);
    await waitFor("the picture back", () => videoShowsPattern(video));
  });

  test("the controller's clicks and keys reach the host's display in order", async () => {
    const video = await controllerWindow();
    const targets = [[0.375, 0.25], [0.875, 0.75]];
    probe.forget();
    for (const [fx, fy] of targets) {
      const { x, y } = await videoPosition(video, fx, fy);
      await video.mouse.click(x, y);
    }
    await video.keyboard.press("a");
    await video.keyboard.press("Enter");
    const wanted = ["button_press", "button_release", "button_press", "button_release", "key_press", "key_release", "key_press", "key_release"];
    const events = await waitFor("the input on the host", () => {
      const seen = probe.lines.filter((line) => line.event && line.event !== "motion");
      return seen.length >= wanted.length ? seen : undefined;
    });
    assert.deepEqual(events.map((event) => event.event), wanted);
    const clicks = events.filter((event) => event.event === "button_press");
    clicks.forEach((click, index) => {
      assert.equal(click.button, 1);
      assert.ok(Math.abs(click.x - targets[index][0] * probe.width) <= POSITION_TOLERANCE, `x ${click.x}`);
      assert.ok(Math.abs(click.y - targets[index][1] * probe.height) <= POSITION_TOLERANCE, `y ${click.y}`);
    });
    assert.deepEqual(events.filter((event) => event.event === "key_press").map((event) => event.keysym), ["a", "Return"]);
  });

  test("the host's back end bounds the controller's events whatever its page lets through", async () => {
    // Straight from the host's session page to the back end, the way the page passes on what
    // the controller sends, but past the page's own checks.
    const { session_id: sessionId } = await host.call("remote_signaling_snapshot");
    const [monitor] = await host.call("desktop_monitors");
    const inject = (event) => host.app.call("host-session-indicator", "desktop_control_input", { sessionId, event });
    probe.forget();
    await inject({ kind: "wheel", delta_x: 0, delta_y: 1_000_000_000 });
    const offScreen = await inject({ kind: "pointer_move", x: 5, y: -3, monitor_id: monitor.id });
    assert.ok(offScreen.error, "a pointer position off the screen was taken");
    await inject({ kind: "key", code: "KeyA", down: true });
    await inject({ kind: "key", code: "KeyA", down: false });
    const events = await waitFor("the key after the wheel on the host", () => {
      const seen = probe.lines.filter((line) => line.event && line.event !== "motion");
      return seen.some((line) => line.event === "key_release") ? seen : undefined;
    });
    const wheelClicks = events.filter((event) => event.event === "button_press" && [4, 5].includes(event.button));
    assert.ok(wheelClicks.length >= 1 && wheelClicks.length <= 3, `${wheelClicks.length} wheel clicks`);
    assert.equal(probe.lines.filter((line) => line.event === "motion").length, 0, "the pointer moved");
  });

  test("the host stops and resumes sharing; while stopped, neither picture nor input passes", async () => {
    const video = await controllerWindow();
    await recordWatermarks(video, probe.width);
    const watermarkShown = (code) => video.evaluate((code) => window.__watermarks.some((seen) => seen.code === code), code);
    await pressIndicatorAction("Stop sharing");
    await video.waitForSelector('.controller-sharing-state-overlay:has-text("Screen sharing paused")');
    await probe.command("code 1234", (line) => line.drawn === 1234);
    probe.forget();
    const { x, y } = await videoPosition(video, 0.5, 0.5);
    await video.mouse.click(x, y);
    await video.keyboard.press("b");
    await sleep(1000);
    assert.deepEqual(probe.lines.filter((line) => line.event && line.event !== "motion"), []);
    assert.equal(await watermarkShown(1234), false, "a change drawn while stopped reached the controller");

    await pressIndicatorAction("Resume sharing");
    await pressIndicatorAction("Resume control");
    await video.waitForSelector(".controller-sharing-state-overlay", { state: "detached" });
    await waitFor("the change drawn while stopped, once resumed", () => watermarkShown(1234));
    await probe.command("pattern", (line) => line.painted);
    await waitFor("the picture to move again", () => videoShowsPattern(video));
    await video.focus("video.controller-runtime-video");
    await video.keyboard.press("c");
    await probe.next("a key after control resumed", (line) => line.event === "key_press" && line.keysym === "c");
  });

  test("a network cut mid-session is recovered by an ICE restart", async () => {
    await world.namespaces.host.cut();
    try {
      await waitFor("the controller to restart ICE", async () => (await stages(controller)).includes("ice_restart_attempted"), { intervalMs: 200 });
    } finally {
      await world.namespaces.host.restore();
    }
    await waitFor("the restart to complete", async () => (await stages(controller)).includes("ice_restart_completed"), { intervalMs: 200 });
    const video = await controllerWindow();
    await video.waitForSelector("video.controller-runtime-video");
    await probe.command("code 4321", (line) => line.drawn === 4321);
    await probe.command("pattern", (line) => line.painted);
    await waitFor("the picture after the restart", () => videoShowsPattern(video));
    assert.equal((await video.textContent(".controller-topbar-status")).trim(), "Connected");
  });

  test("the connected windows fit: the controller's top bar and its menus, the host's indicator", async () => {
    const video = await controllerWindow();
    const indicator = await host.app.page("host-session-indicator");
    const problems = [];
    await mkdir(layoutScreens, { recursive: true });
    const check = async (name, page) => {
      await page.screenshot({ path: path.join(layoutScreens, `live-${name.replaceAll(" ", "-")}.png`) });
      problems.push(...(await layoutProblems(page)).map((problem) => `${name}: ${problem}`));
    };
    await check("controller top bar", video);
    for (const menu of ["View", "More"]) {
      await video.click(`.controller-topbar-actions button:has-text("${menu}")`);
      await video.waitForSelector(".controller-topbar-popover");
      await check(`controller ${menu} menu`, video);
      await video.click(`.controller-topbar-actions button:has-text("${menu}")`);
    }
    await check("indicator bar", indicator);
    await indicator.click(".host-indicator-summary");
    await indicator.waitForSelector(".host-indicator-panel");
    await check("indicator controls", indicator);
    await indicator.keyboard.press("Escape");
    await indicator.waitForSelector(".host-indicator-summary");
    assert.deepEqual(problems, []);
  });

  // Each side reads only its video's statistics; the figures come from what those refer to.
  test("both sides show the connection's route and figures", async () => {
    const video = await controllerWindow();
    await video.click(".controller-topbar-status");
    const rows = () =>
      video.$$eval(".stats-popover dl > div", (entries) => Object.fromEntries(entries.map((entry) => [entry.querySelector("dt").textContent, entry.querySelector("dd").textContent])));
    const shown = await waitFor("the statistics", async () => {
      const now = await rows();
      return now["Round trip"] !== "Unavailable" && now["Packet loss"] !== "Unavailable" && now;
    });
    // No relay stands between the two namespaces.
    assert.match(shown.Route, /^(host|srflx|prflx)$/);
    assert.equal(shown.Protocol, "UDP");
    assert.match(shown["Round trip"], /^\d+ ms$/);
    assert.match(shown["Packet loss"], /^\d+$/);
    await video.click(".controller-topbar-status");

    const indicator = await openIndicatorControls(host);
    await waitFor("the host's route", async () => (await indicator.textContent(".host-indicator-panel")).includes("Direct connection"));
    await indicator.keyboard.press("Escape");
    await indicator.waitForSelector(".host-indicator-summary");
  });

  test("the controller disconnects and both sides return to idle", async () => {
    const video = await controllerWindow();
    await clickClosingItsWindow(controller.app, video, "button.disconnect");
    await waitFor("the host's indicator to close", async () => !(await windows(host)).includes("host-session-indicator"));
    assert.equal(await controller.call("plugin:window|is_visible", { label: "main" }), true);
    await (await controllerMain()).waitForSelector("#partner-id");
    await (await hostMain()).waitForSelector(".passcode-value");
  });

  test("neither side's logs hold a token, the password, the access code, SDP or a candidate", async () => {
    const forbidden = [
      ["the password", (text) => text.includes(password)],
      ["the access code", (text) => text.includes(accessCode) || text.includes(`${accessCode.slice(0, 4)}-${accessCode.slice(4)}`)],
      ["SDP", (text) => /v=0\\r\\no=|a=ice-ufrag|a=ice-pwd|a=fingerprint|m=video /.test(text)],
      ["a candidate", (text) => /candidate:\d+ \d+ (udp|tcp)/i.test(text) || /a=candidate/.test(text)],
      ["an address of the pair", (text) => text.includes(world.namespaces.host.address) || text.includes(world.namespaces.controller.address)],
      // The stand-in's tokens and tickets are 32 random bytes in base64url.
      ["a token", (text) => /(?<![\w-])(?=[\w-]{0,42}\d)(?=[\w-]{0,42}[a-z])(?=[\w-]{0,42}[A-Z])[\w-]{43}(?![\w-])/.test(text)],
    ];
    for (const instance of [host, controller]) {
      const logs = await instance.logs();
      assert.ok(logs.includes("REMOTE_SESSION_CONNECTED"), `the ${instance.role}'s log is the session's`);
      for (const [what, found] of forbidden) assert.equal(found(logs), false, `the ${instance.role}'s logs hold ${what}`);
    }
  });

  test("no page of either side left an error or a promise rejection unhandled", () => {
    assert.deepEqual(host.app.pageErrors(), []);
    assert.deepEqual(controller.app.pageErrors(), []);
  });

  test("when the host's app dies, the controller shows the end", async () => {
    const video = await acceptSession(world, await requestSession(world, partnerId, accessCode), probe);
    await host.app.process.kill("SIGKILL");
    await video.waitForSelector(".remote-runtime-error");
    const heading = await video.textContent(".remote-runtime-error h1");
    assert.match(heading, /Session ended|Connection failed/);
  });
});

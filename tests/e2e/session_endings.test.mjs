// Every way a live session can end, while the controller holds keys and a mouse button: after
// each, nothing stays down on the host and the held key auto-repeats again. What the host's X
// server holds, and its per-key auto-repeat, are read directly (a held key repeats, so counting
// the probe's press and release lines would prove nothing).

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { callOk, clickClosingItsWindow, sleep, startApp, waitFor } from "./harness.mjs";
import { videoPosition } from "./controller_video.mjs";
import { acceptSession, indicatorAction, openIndicatorControls, requestSession, signUpBoth, startProbe, startSessionWorld } from "./session_world.mjs";

// The longest a held key or button may stay down once the ending is under way. A cut network
// is noticed only when the host's peer connection reports "disconnected" (5 to 7 s here), which
// releases the button; a key goes earlier, 2 s after the controller's last event reached it.
const RELEASE_LIMIT_MS = 2000;
const RELEASE_LIMIT_AFTER_CUT_MS = 10000;
const KEY_RELEASE_LIMIT_AFTER_CUT_MS = 3000;
// A host app killed outright cannot release anything itself; the guardian it left behind does.
const RELEASE_LIMIT_AFTER_KILL_MS = 3000;
// How often a held key's press comes again: the controller's own auto-repeat, about 30 a second.
const KEY_REPEAT_MS = 33;

let world;
let host;
let controller;
let probe;
let partnerId;
let accessCode;
const measured = [];

const windows = async (instance) => instance.call("plugin:window|get_all_windows");
const held = () => probe.command("held", (line) => Array.isArray(line.keys));
const nothingHeld = { keys: [], buttons: [], repeat_off: [] };

// A session in which the controller holds Shift, "a" and the left button on the host, its "a"
// repeated as a held key is. Answers how to stop the repeats.
async function sessionWithInputHeld() {
  const video = await acceptSession(world, await requestSession(world, partnerId, accessCode), probe);
  const { x, y } = await videoPosition(video, 0.5, 0.5);
  await video.mouse.move(x, y);
  await video.mouse.down();
  await video.keyboard.down("Shift");
  await video.keyboard.down("a");
  // The page may go with the ending; its repeats then have nowhere to go.
  const repeats = setInterval(() => video.keyboard.down("a").catch(() => {}), KEY_REPEAT_MS);
  await waitFor("the host to hold Shift, a (not repeating on its own) and the left button", async () => {
    const state = await held();
    const all = state.keys.includes("Shift_L") && state.keys.includes("a") && state.buttons.includes(1);
    return all && state.repeat_off.includes("a") ? state : undefined;
  });
  return () => clearInterval(repeats);
}

// Starts the probe's watch over the host's X server; answers the milliseconds from now until it
// held no key, until it held nothing, and until every key's auto-repeat was back as well. The
// probe times the release itself, so a test process that waits for the processor on a busy
// machine does not stretch the figures.
function timeUntilReleased() {
  const watch = probe.command("released", (line) => line.repeat_restored !== undefined);
  const startedAt = Number(process.hrtime.bigint());
  const since = (t) => Math.round((t - startedAt) / 1e6);
  return watch.then((line) => ({
    keysAfter: since(line.keys_released),
    allAfter: since(line.all_released),
    repeatAfter: since(line.repeat_restored),
  }));
}

// Both sides back to idle: no session window on either.
async function sessionGone() {
  await waitFor("the controller's session window to go", async () => !(await windows(controller)).includes("controller-session"));
  await waitFor("the host's indicator to go", async () => !(await windows(host)).includes("host-session-indicator"));
}

// Ends the session from the controller's window, whichever view it shows; nothing when it is gone.
async function endFromController() {
  if (!(await windows(controller)).includes("controller-session")) return;
  const video = await controller.app.page("controller-session");
  await video.evaluate(() => {
    const control = document.querySelector("button.disconnect") ?? document.querySelector(".controller-result-window-controls .close");
    control?.click();
  });
}

// Restarts an instance's app on the same profile and network; its user is still signed in.
async function restart(instance) {
  await instance.app.stop().catch(() => {});
  instance.app = await startApp(instance.desktop, {
    profile: instance.profile,
    network: instance.network,
    env: { ...world.service.appEnv, ...instance.keyring.appEnv },
  });
  const page = await instance.app.page("main");
  await page.waitForSelector(".desktop-shell");
  await page.click('.main-navigation .nav-link:has-text("Remote Control")');
}

// The host's app started again after it ended, once the controller has closed its session; the
// user is still signed in, and the access code is read afresh.
async function restartHost() {
  await endFromController();
  await waitFor("the controller's session window to go", async () => !(await windows(controller)).includes("controller-session"));
  await restart(host);
  const page = await host.app.page("main");
  await page.waitForSelector(".passcode-value");
  accessCode = (await page.textContent(".passcode-value")).trim().replace("-", "");
}

// Signs the host's user in again; its access code may have changed meanwhile.
async function signHostIn() {
  const page = await host.app.page("main");
  await page.fill("#brenvoly-login-email", host.account.email);
  await page.fill("#brenvoly-login-password", host.account.password);
  await page.click(".auth-submit");
  await page.waitForSelector(".desktop-shell");
  await page.click('.main-navigation .nav-link:has-text("Remote Control")');
  accessCode = (await page.textContent(".passcode-value")).trim().replace("-", "");
}

// Each ending: how it happens, the release limit, and how both sides get back to idle after it.
const endings = [
  {
    name: "the controller's window is closed",
    end: () => controller.call("plugin:window|close", { label: "controller-session" }),
    settle: sessionGone,
  },
  {
    name: "the host stops sharing",
    prepare: () => openIndicatorControls(host),
    end: () => indicatorAction(host, "Stop sharing"),
    settle: async () => {
      await endFromController();
      await sessionGone();
    },
  },
  {
    name: "the host pauses control",
    prepare: () => openIndicatorControls(host),
    end: () => indicatorAction(host, "Pause control"),
    settle: async () => {
      await endFromController();
      await sessionGone();
    },
  },
  {
    name: "the host's session page crashes",
    end: async () => {
      const indicator = await host.app.page("host-session-indicator");
      (await indicator.context().newCDPSession(indicator)).send("Page.crash").catch(() => undefined);
    },
    settle: async () => {
      await endFromController();
      await sessionGone();
    },
  },
  {
    name: "the host accepts a second request",
    // The second request reaches the host's overlay before the clock starts.
    prepare: async () => {
      await controller.call("remote_request_create", {
        targetPublicDeviceId: partnerId,
        passcode: accessCode,
        requestedMode: "desktop",
        requestedPermissions: ["screen_view", "remote_input"],
      });
      await (await host.app.page("host-request-overlay")).waitForSelector('button:has-text("Accept")');
    },
    end: async () => clickClosingItsWindow(host.app, await host.app.page("host-request-overlay"), 'button:has-text("Accept")'),
    settle: async () => {
      // The overlay goes once the second session's indicator stands.
      await waitFor("the Accept to complete", async () => !(await windows(host)).includes("host-request-overlay"));
      await host.call("plugin:window|close", { label: "host-session-indicator" });
      await endFromController();
      await sessionGone();
    },
  },
  {
    name: "the service drops the host's signalling",
    end: async () => {
      const live = await host.call("remote_signaling_snapshot");
      await world.service.closeSignaling({ session_id: live.session_id, role: "host", code: 1001, reason: "going_away" });
    },
    settle: async () => {
      await endFromController();
      await sessionGone();
    },
  },
  {
    name: "the network is cut",
    limitMs: RELEASE_LIMIT_AFTER_CUT_MS,
    keyLimitMs: KEY_RELEASE_LIMIT_AFTER_CUT_MS,
    end: () => world.namespaces.host.cut(),
    settle: async () => {
      // The host's session fails while the link stays down, and its indicator goes with it.
      await waitFor("the host's indicator to close after the failure", async () => !(await windows(host)).includes("host-session-indicator"));
      await world.namespaces.host.restore();
      await endFromController();
      await sessionGone();
    },
  },
  {
    name: "the controller's app is killed",
    end: () => controller.app.process.kill("SIGKILL"),
    settle: async () => {
      await waitFor("the host's indicator to go", async () => !(await windows(host)).includes("host-session-indicator"));
      await restart(controller);
    },
  },
  {
    name: "the host's user signs out",
    end: async () => (await host.app.page("main")).click(".sidebar-logout"),
    settle: async () => {
      await endFromController();
      await waitFor("the controller's session window to go", async () => !(await windows(controller)).includes("controller-session"));
      await signHostIn();
    },
  },
  {
    name: "the host's app is terminated (SIGTERM)",
    // To the app's process alone, as the system asks a program to end.
    end: () => host.app.process.kill("SIGTERM"),
    settle: async () => {
      assert.deepEqual(await host.app.exited, { code: 0, signal: null }, "the app quit the orderly way");
      await restartHost();
    },
  },
  {
    name: "the host's app is killed (SIGKILL)",
    limitMs: RELEASE_LIMIT_AFTER_KILL_MS,
    end: () => host.app.process.kill("SIGKILL"),
    settle: async () => {
      await host.app.exited;
      await restartHost();
    },
  },
  {
    name: "the host's app quits",
    end: async () => {
      const settings = await host.call("remote_settings_get");
      await host.call("remote_settings_update", { settings: { ...settings, keepRunningWhenClosed: false } });
      // The page goes with the program before the call can answer.
      await host.app.call("main", "plugin:window|close", { label: "main" }).catch(() => undefined);
    },
    settle: async () => {
      await host.app.exited;
    },
  },
];

// Network namespaces need root; the CI machine runs the suites as root.
const skip = process.getuid() !== 0 && "making network namespaces needs root";

before(async () => {
  if (skip) return;
  world = await startSessionWorld();
  ({ host, controller } = world);
  const shown = await signUpBoth(world);
  partnerId = shown.partnerId;
  accessCode = shown.shownCode.replace("-", "");
  probe = await startProbe(host.desktop.display);
  assert.deepEqual(await held(), nothingHeld, "the host's desktop holds nothing and repeats every key before");
});

after(async () => {
  if (measured.length > 0) console.log(`release after each ending (ms): ${JSON.stringify(Object.fromEntries(measured))}`);
  await probe?.stop();
  await world?.stop();
});

describe("the controller's window closed from outside while it waits for the host", { skip }, () => {
  test("cancels the request and brings the main window back", async () => {
    const overlay = await requestSession(world, partnerId, accessCode);
    await overlay.waitForSelector('button:has-text("Accept")');
    const video = await controller.app.page("controller-session");
    await video.waitForSelector(".controller-countdown");
    assert.equal(await controller.call("plugin:window|is_visible", { label: "main" }), false);
    await controller.call("plugin:window|close", { label: "controller-session" });
    await waitFor("the controller's session window to go", async () => !(await windows(controller)).includes("controller-session"));
    assert.equal(await controller.call("plugin:window|is_visible", { label: "main" }), true);
    const requests = await controller.call("remote_requests", { incoming: false });
    assert.deepEqual(requests.map((request) => request.status), ["cancelled"], "the pending request was cancelled");
    await waitFor("the host's overlay to go", async () => !(await windows(host)).includes("host-request-overlay"));
  });

  test("while its signalling still starts, stops that signalling", async () => {
    // Both sides' signalling sockets open only 3 s after they ask.
    const openingMs = 3000;
    await world.service.addFault({ path: "/api/v1/remote/signaling", method: "GET", delay_ms: openingMs });
    try {
      const overlay = await requestSession(world, partnerId, accessCode);
      await clickClosingItsWindow(host.app, overlay, 'button:has-text("Accept")');
      const video = await controller.app.page("controller-session");
      await video.waitForSelector('h1:has-text("Establishing connection")');
      await controller.call("plugin:window|close", { label: "controller-session" });
      await waitFor("the controller's session window to go", async () => !(await windows(controller)).includes("controller-session"));
      await sleep(openingMs + 1000);
      assert.equal(await controller.call("remote_signaling_snapshot"), null, "a signalling session outlived its window");
    } finally {
      await world.service.clearFaults();
    }
    // The host's side of the ended session may still wait for its peer.
    if ((await windows(host)).includes("host-session-indicator")) await host.call("plugin:window|close", { label: "host-session-indicator" });
    await waitFor("the host's indicator to go", async () => !(await windows(host)).includes("host-session-indicator"));
  });
});

describe("however a session ends, nothing the controller held stays down on the host", { skip }, () => {
  for (const { name, prepare, end, settle, limitMs = RELEASE_LIMIT_MS, keyLimitMs = limitMs } of endings) {
    test(name, async () => {
      const stopRepeats = await sessionWithInputHeld();
      let times;
      try {
        await prepare?.();
        const releasing = timeUntilReleased();
        await end();
        times = await releasing;
      } finally {
        stopRepeats();
      }
      const { keysAfter, allAfter, repeatAfter } = times;
      measured.push([name, { keys: keysAfter, all: allAfter, repeat: repeatAfter }]);
      assert.ok(keysAfter <= keyLimitMs, `keys released ${keysAfter} ms after the ending`);
      assert.ok(allAfter <= limitMs, `released ${allAfter} ms after the ending`);
      assert.ok(repeatAfter <= limitMs, `auto-repeat back ${repeatAfter} ms after the ending`);
      await settle();
      // Nothing comes back down once the ending has run its course.
      await sleep(500);
      assert.deepEqual(await held(), nothingHeld);
    });
  }
});

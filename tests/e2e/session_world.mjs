// The whole product on one machine: the service stand-in and two app instances, a host and a
// controller, each in its own network namespace with its own X server, profile and keyring.
// The session's media flows between the namespaces; service calls and the debugging ports
// reach this process through forwards (network_namespaces.mjs).

import { mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { startKeyring, startService } from "./account_world.mjs";
import { buildDirectory, callOk, clickClosingItsWindow, makeProfile, startApp, startDesktop, startProcess, stopProcess, waitFor } from "./harness.mjs";
import { videoShowsPattern } from "./controller_video.mjs";
import { createNamespacePair } from "./network_namespaces.mjs";

const probeBinary = path.join(buildDirectory, "tests/session_e2e/x_screen_probe");

export const password = "Str0ng-Passw0rd!";
export const accounts = {
  host: { firstName: "Hanna", lastName: "Holm", email: "hanna.holm@example.com", password },
  controller: { firstName: "Carl", lastName: "Berg", email: "carl.berg@example.com", password },
};

// The X client on the host's display that shows the known picture and reports the input it gets.
export async function startProbe(display) {
  const child = startProcess(probeBinary, [], { stdio: ["pipe", "pipe", "inherit"], env: { PATH: process.env.PATH, DISPLAY: display } });
  const lines = [];
  createInterface({ input: child.stdout }).on("line", (line) => lines.push(JSON.parse(line)));
  const next = (what, matches) => waitFor(what, () => lines.find(matches), { intervalMs: 5 });
  const ready = await next("the probe to start", (line) => line.ready);
  return {
    width: ready.width,
    height: ready.height,
    // Every line so far; `forget` drops them.
    lines,
    forget: () => lines.splice(0),
    next,
    async command(text, answered) {
      lines.splice(0);
      child.stdin.write(`${text}\n`);
      return next(`the probe's answer to "${text}"`, answered);
    },
    stop: () => stopProcess(child),
  };
}

async function startInstance(world, role, network, screen) {
  const desktop = await startDesktop({ screen });
  const profile = await makeProfile();
  const keyring = await startKeyring(profile);
  // The stand-in's port inside the namespace leads to the stand-in, so the app's service
  // environment is the one of an app beside it.
  await network.bringIn(world.service.port, world.service.port);
  const instance = {
    role,
    desktop,
    profile,
    keyring,
    network,
    app: await startApp(desktop, { profile, network, env: { ...world.service.appEnv, ...keyring.appEnv } }),
    account: accounts[role],
    async signUpAndSignIn() {
      await callOk(instance.app, "auth_signup", instance.account);
      const page = await instance.app.page("main");
      await page.fill("#brenvoly-login-email", instance.account.email);
      await page.fill("#brenvoly-login-password", instance.account.password);
      await page.click(".auth-submit");
      await page.waitForSelector(".desktop-shell");
      const device = await callOk(instance.app, "get_registered_device_info");
      instance.deviceId = device.deviceId;
      return page;
    },
    call: (command, args) => callOk(instance.app, command, args),
    // The runtime log and the process output: what a user or a support person could read.
    async logs() {
      const folder = path.join(profile.env.XDG_STATE_HOME, "com.halvorinex.remote/logs");
      const names = await readdir(folder).catch(() => []);
      const files = await Promise.all(names.map((name) => readFile(path.join(folder, name), "utf8")));
      return [...files, instance.app?.output() ?? ""].join("\n");
    },
    async stop() {
      await instance.app?.stop();
      await keyring.stop();
      await desktop.stop();
      await profile.remove();
    },
  };
  return instance;
}

// `hostScreen`: the size of the host's screen, WIDTHxHEIGHT.
export async function startSessionWorld({ hostScreen } = {}) {
  const serviceData = await mkdtemp(path.join(tmpdir(), "brenvoly-service-"));
  const world = { service: await startService(serviceData) };
  const namespaces = await createNamespacePair();
  world.namespaces = namespaces;
  world.host = await startInstance(world, "host", namespaces.host, hostScreen);
  world.controller = await startInstance(world, "controller", namespaces.controller);
  world.stop = async () => {
    for (const instance of [world.controller, world.host]) await instance?.stop().catch(() => {});
    await namespaces.remove();
    await world.service.stop();
    await rm(serviceData, { recursive: true, force: true });
  };
  return world;
}

// Signs both users up and in; answers the host's partner ID and access code as its page shows them.
export async function signUpBoth(world) {
  const page = await world.host.signUpAndSignIn();
  await world.controller.signUpAndSignIn();
  await page.click('.main-navigation .nav-link:has-text("Remote Control")');
  await page.waitForSelector(".passcode-value");
  await (await world.controller.app.page("main")).click('.main-navigation .nav-link:has-text("Remote Control")');
  return {
    partnerId: (await page.textContent(".credential-item strong")).replace(/\s/g, ""),
    shownCode: (await page.textContent(".passcode-value")).trim(),
  };
}

// The controller asks for a session with control; answers the host's request overlay.
export async function requestSession(world, partnerId, accessCode) {
  const page = await world.controller.app.page("main");
  await page.fill("#partner-id", partnerId);
  await page.fill('input[aria-label="Access code"]', accessCode);
  await page.check('label:has-text("Request mouse and keyboard control") input[type="checkbox"]');
  await page.click("button.primary-connect");
  return world.host.app.page("host-request-overlay");
}

// Accepts in the overlay; answers the controller's session window once its video shows the
// probe's picture (the probe is raised over the windows the session opened on the host).
export async function acceptSession(world, overlay, probe) {
  await clickClosingItsWindow(world.host.app, overlay, 'button:has-text("Accept")');
  const video = await world.controller.app.page("controller-session");
  await video.waitForSelector("video.controller-runtime-video");
  await world.host.app.page("host-session-indicator");
  await probe.command("raise", (line) => line.raised);
  await waitFor("the host's screen in the controller's video", () => videoShowsPattern(video));
  return video;
}

// The host indicator folds on its own (to its minimal dot after a few seconds, to its bar when it
// loses the focus); on a busy machine that can come between two clicks, so each step looks again.

// Unfolds the host's indicator to its controls from whichever view it shows; answers its page.
export async function openIndicatorControls(host) {
  const indicator = await host.app.page("host-session-indicator");
  await waitFor("the host indicator's controls to open", async () => {
    if (await indicator.locator(".host-indicator-actions").isVisible()) return true;
    await indicator.locator(".host-indicator-minimal, .host-indicator-summary").first().click({ timeout: 2000 }).catch(() => {});
    return false;
  });
  return indicator;
}

// Presses one of the host indicator's controls, unfolding them first when they are folded.
export async function indicatorAction(host, label) {
  const indicator = await host.app.page("host-session-indicator");
  const action = indicator.locator(`.host-indicator-actions button:has-text("${label}")`);
  await waitFor(`the host indicator's "${label}" to be clicked`, async () => {
    if (await action.isVisible()) return action.click({ timeout: 2000 }).then(() => true, () => false);
    await openIndicatorControls(host);
    return false;
  });
  return indicator;
}

// The main window's pages in the real app, against the service stand-in in strict mode: two
// instances signed in to one account are this device and a second device.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { promisify } from "node:util";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { startKeyring, startService } from "./account_world.mjs";
import { buildDirectory, callOk, clickClosingItsWindow, makeProfile, sleep, startApp, startDesktop, waitFor } from "./harness.mjs";

const run = promisify(execFile);
const artefacts = path.join(buildDirectory, "e2e-screens/pages");
const account = { firstName: "Pia", lastName: "Lund", email: "pia.lund@example.com", password: "Str0ng-Passw0rd!" };

let desktop;
let serviceData;
let service;
const instances = [];

// An instance with its own profile and keyring, signed in through the sign-in screen.
async function signedInInstance() {
  const profile = await makeProfile();
  const keyring = await startKeyring(profile);
  const app = await startApp(desktop, { profile, env: { ...service.appEnv, ...keyring.appEnv } });
  instances.push({ app, keyring, profile });
  if (instances.length === 1) await callOk(app, "auth_signup", account);
  const page = await app.page("main");
  await page.fill("#brenvoly-login-email", account.email);
  await page.fill("#brenvoly-login-password", account.password);
  await page.click(".auth-submit");
  await page.waitForSelector(".desktop-shell");
  // The web view's confirmation is the shell's own dialog, answered below through X.
  page.on("dialog", () => undefined);
  const device = await callOk(app, "get_registered_device_info");
  return { app, page, profile, deviceId: device.deviceId, deviceName: device.deviceName };
}

// Clicks something that asks for confirmation and answers the dialog with the keyboard.
// The dialog carries the product's name, as each instance's main window does, and nothing of
// the page's URL.
async function clickAndConfirm(page, selector, accept) {
  const titled = async () =>
    (await desktop.xdotool("search", "--onlyvisible", "--name", "^Brenvoly Remote$").catch(() => "")).split("\n").filter(Boolean).length;
  const mainWindows = await titled();
  const dialogOpen = async () => (await titled()) > mainWindows;
  const clicking = page.click(selector);
  await waitFor("the confirmation dialog", dialogOpen);
  assert.doesNotMatch(await desktop.windowTree(), /brenvoly:\/\/|Javascript/);
  await desktop.xdotool("key", accept ? "Return" : "Escape");
  await waitFor("the dialog to close", async () => !(await dialogOpen()));
  await clicking;
}

async function openPage(page, label) {
  await page.click(`.main-navigation .nav-link:has-text("${label}")`);
}

async function screenshot(page, name) {
  await mkdir(artefacts, { recursive: true });
  await page.screenshot({ path: path.join(artefacts, `${name}.png`) });
}

// The device's current access code, made when it has none.
async function currentCode(app) {
  return (await callOk(app, "remote_passcode_status")).passcode ?? (await callOk(app, "remote_passcode_generate", { refresh: false })).passcode;
}

// What another program reads from the X clipboard, which the app owns after a copy.
async function clipboardText() {
  const { stdout } = await run("xclip", ["-o", "-selection", "clipboard"], { env: { ...process.env, DISPLAY: desktop.display }, timeout: 5000 });
  return stdout;
}

const text = (page, selector) => page.textContent(selector).then((value) => value?.trim() ?? "");
const grouped = (id) => id.replace(/(\d{3})(?=\d)/g, "$1 ");
const serviceRequests = async (pathPart) => (await service.requests()).filter((entry) => entry.path.includes(pathPart));

let host;
let partner;

before(async () => {
  await rm(artefacts, { recursive: true, force: true });
  desktop = await startDesktop();
  serviceData = await mkdtemp(path.join(tmpdir(), "brenvoly-service-"));
  service = await startService(serviceData);
  host = await signedInInstance();
  partner = await signedInInstance();
});

after(async () => {
  for (const { app, keyring, profile } of instances) {
    await app.stop();
    await keyring.stop();
    await profile.remove();
  }
  await service?.stop();
  await desktop?.stop();
  if (serviceData) await rm(serviceData, { recursive: true, force: true });
});

describe("Remote Control page", () => {
  test("shows this device's ID and an access code counting down to its expiry", async () => {
    const { page, deviceId } = host;
    await openPage(page, "Remote Control");
    await page.waitForSelector(".passcode-value");
    assert.equal(await text(page, ".credential-item strong"), grouped(deviceId));
    assert.match(await text(page, ".passcode-value"), /^[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    const first = await text(page, ".passcode-expiry");
    assert.match(first, /^Expires in \d{2}:\d{2}$/);
    await waitFor("the countdown to move", async () => (await text(page, ".passcode-expiry")) !== first);
    await screenshot(page, "remote-control");
  });

  test("Copy puts the device ID and the access code on the desktop's clipboard", async () => {
    const { page, deviceId } = host;
    await page.waitForSelector(".passcode-value");
    const cases = [
      { button: 'button[title="Copy device ID"]', expected: deviceId, label: "Device ID copied" },
      { button: 'button[title="Copy access code"]', expected: (await text(page, ".passcode-value")).replace("-", ""), label: "Access code copied" },
    ];
    for (const { button, expected, label } of cases) {
      await page.click(button);
      await page.waitForSelector(`button[aria-label="${label}"]`);
      assert.equal(await clipboardText(), expected);
      assert.equal(await page.locator(".copy-failure").count(), 0);
    }
  });

  test("a declined refresh changes nothing; an accepted one shows a new code", async () => {
    const { page } = host;
    const before = await text(page, ".passcode-value");
    await service.forgetRequests();
    await clickAndConfirm(page, 'button[title="Generate new code"]', false);
    await sleep(500);
    assert.equal(await text(page, ".passcode-value"), before);
    assert.deepEqual(await serviceRequests("/passcodes"), []);

    await clickAndConfirm(page, 'button[title="Generate new code"]', true);
    await waitFor("a new access code", async () => {
      const shown = await text(page, ".passcode-value");
      return shown !== before && /^[A-Z0-9]{4}-[A-Z0-9]{4}$/.test(shown);
    });
    assert.equal((await serviceRequests("/passcodes/refresh")).length, 1);
  });

  test("an expiry written without an offset is UTC, and the code goes when it passes", async () => {
    const { page } = host;
    // Ten seconds ahead, written as the service writes UTC times without a zone: time enough for
    // the refresh to show the code first, on a busy machine too.
    const soon = new Date(Date.now() + 10_000).toISOString().replace("Z", "");
    await service.addFault({
      path: "/api/v1/remote/passcodes/refresh",
      method: "POST",
      status: 200,
      body: { passcode: "K7Q2M9XA", expires_at: soon },
      times: 1,
    });
    await clickAndConfirm(page, 'button[title="Generate new code"]', true);
    await waitFor("the short-lived code", async () => (await text(page, ".passcode-value")) === "K7Q2-M9XA");
    assert.match(await text(page, ".passcode-expiry"), /^Expires in 00:(0[1-9]|10)$/);
    await waitFor("the code to expire", async () => (await text(page, ".passcode-expiry")) === "The access code expired. Generate a new secure access code.");
    assert.equal(await page.$(".passcode-value"), null);
    await service.clearFaults();
  });

  test("a heartbeat refused for an expired token restores the sign-in once and goes on", async () => {
    const { page, deviceId } = host;
    await waitFor("a first answered heartbeat", async () => (await text(page, ".sidebar-status strong")) === "Secure connection");
    await service.forgetRequests();
    const heartbeatPath = `/api/v1/remote/devices/${deviceId}/heartbeat`;
    await service.addFault({ path: heartbeatPath, method: "POST", status: 401, body: {}, times: 1 });
    // The page beats when it opens; the host coordinator's own heartbeat runs on its own clock
    // and may add answered beats of its own.
    await openPage(page, "Devices");
    await openPage(page, "Remote Control");
    await waitFor("the refused heartbeat", async () => (await serviceRequests(heartbeatPath)).some((entry) => entry.status === 401));
    await waitFor("the page's repeated heartbeat", async () => (await text(page, ".sidebar-status strong")) === "Secure connection");
    const [refused, ...answered] = (await serviceRequests(heartbeatPath)).map((entry) => entry.status);
    assert.equal(refused, 401);
    assert.ok(answered.length > 0 && answered.every((status) => status === 200), `later heartbeats: ${answered}`);
    assert.equal((await serviceRequests("/auth/refresh")).length, 1);
  });

  test("Connect checks the partner ID and the code before anything is sent", async () => {
    const { page, deviceId } = host;
    const cases = [
      ["12345678", "ABCD2345", "Enter a valid 9-digit Brenvoly partner ID."],
      [deviceId, "ABCD2345", "You cannot connect to this device using its own ID."],
      ["123456789", "ABCD234", "Enter the target device's 8-character temporary access code."],
    ];
    for (const [partnerId, code, message] of cases) {
      await page.fill("#partner-id", partnerId);
      await page.fill('input[aria-label="Access code"]', code);
      await page.click("button.primary-connect");
      await page.waitForSelector(".failure-state-screen");
      assert.equal(await text(page, ".failure-state-screen p"), message);
      await page.click('button:has-text("Back to Remote Access")');
      assert.equal(await page.inputValue('input[aria-label="Access code"]'), "");
    }
  });

  test("Connect opens the controller's window and hands over the code only for its start", async () => {
    const { page, app } = host;
    const partnerCode = await currentCode(partner.app);
    await page.fill("#partner-id", partner.deviceId);
    await page.fill('input[aria-label="Access code"]', partnerCode);
    await page.click("button.primary-connect");
    try {
      await waitFor("the controller window", async () => (await callOk(app, "plugin:window|get_all_windows")).includes("controller-session"));
      assert.equal(await callOk(app, "plugin:window|is_visible", { label: "main" }), false);
      assert.deepEqual(await callOk(app, "remote_target_remembered"), { partnerId: partner.deviceId, passcode: partnerCode });
      const controller = await app.page("controller-session");
      await waitFor("the hand-over to be taken", async () => {
        const stored = await controller.evaluate(() => window.localStorage.getItem("brenvoly:remote-window-payload:controller-session"));
        return stored !== null && !stored.includes(partnerCode);
      });
    } finally {
      await app.call("main", "plugin:window|close", { label: "controller-session" });
      await callOk(app, "plugin:window|show", { label: "main" });
    }
  });
});

describe("Devices page", () => {
  test("lists both devices, marks this one and keeps the selection through a search", async () => {
    const { page, deviceId } = host;
    await openPage(page, "Devices");
    await waitFor("both devices", async () => (await page.$$(".device-list-row")).length === 2);
    assert.equal(await text(page, ".management-heading p"), "2 registered devices");
    const labels = await page.$$eval(".device-list-row small", (rows) => rows.map((row) => row.textContent));
    assert.equal(await text(page, ".device-list-row.selected small"), labels[0]);
    assert.ok(labels.includes(`This device · ${deviceId}`));
    assert.ok(labels.includes(partner.deviceId));

    await page.click(`.device-list-row:has-text("${partner.deviceId}")`);
    assert.equal(await text(page, ".device-summary h2"), partner.deviceName);
    assert.equal(await text(page, ".device-summary p"), "Registered Brenvoly device");
    await page.fill(".search-field input", deviceId.slice(3, 7));
    await waitFor("the search to narrow the list", async () => (await page.$$(".device-list-row")).length === 1);
    assert.equal(await text(page, ".device-summary h2"), partner.deviceName);
    await screenshot(page, "devices");
    await page.fill(".search-field input", "");
  });
});

describe("Sessions page", () => {
  let sessionId;

  before(async () => {
    const code = await currentCode(host.app);
    const request = await callOk(partner.app, "remote_request_create", {
      targetPublicDeviceId: host.deviceId,
      passcode: code,
      requestedMode: "desktop",
      requestedPermissions: ["screen_view"],
    });
    const approval = await callOk(host.app, "remote_request_approve", {
      requestId: request.request_id,
      grantedPermissions: ["screen_view"],
      assessmentMode: null,
      studentConsent: false,
    });
    sessionId = approval.session_id;
  });

  test("the host sees the partner's session without an end button", async () => {
    const { page } = host;
    await openPage(page, "Sessions");
    await page.waitForSelector(".session-row");
    const row = page.locator(".session-row").first();
    // One account on both sides: the request is in both lists, and the outgoing one, made by
    // the other device, decides.
    assert.equal(await row.locator(".session-row-primary span").innerText(), "Controller · desktop");
    assert.equal(await row.locator(".danger-button").count(), 0);
    assert.equal(await row.locator(".session-device-note").innerText(), "Manage on participant device");
    await screenshot(page, "sessions-host");
  });

  test("a failed end whose reload fails too is shown as a failure", async () => {
    const { page } = partner;
    await openPage(page, "Sessions");
    await page.waitForSelector(".session-row .danger-button");
    await service.addFault({ path: `/api/v1/remote/sessions/${sessionId}/disconnect`, method: "POST", status: 503, body: {}, times: 1 });
    await service.addFault({ path: "/api/v1/remote/sessions", method: "GET", status: 503, body: {}, times: 1 });
    await page.click(".session-row .danger-button");
    await page.click(".dialog-actions .danger-button");
    await page.waitForSelector(".inline-message.error-message");
    assert.equal(await text(page, ".inline-message.error-message"), "The session is still active. Check your connection and try again.");
    assert.equal(await page.$(".success-message"), null);
    await page.click('.dialog-actions button:has-text("Keep session")');
    await service.clearFaults();
  });

  test("a refused end while the session is still listed names the participating device", async () => {
    const { page } = partner;
    await service.addFault({
      path: `/api/v1/remote/sessions/${sessionId}/disconnect`,
      method: "POST",
      status: 403,
      body: { error: { type: "not_session_party", message: "This device takes no part in the session.", details: { code: "not_session_party", message: "This device takes no part in the session." } } },
      times: 1,
    });
    await page.click(".session-row .danger-button");
    await page.click(".dialog-actions .danger-button");
    await waitFor("the refusal", async () => (await page.$(".inline-message.error-message")) !== null);
    assert.equal(await text(page, ".inline-message.error-message"), "This session must be ended from the participating device.");
    await page.click('.dialog-actions button:has-text("Keep session")');
    await service.clearFaults();
  });

  test("leaving the Remote Control page leaves the host's live session running", async () => {
    const { page, app } = host;
    await callOk(app, "remote_signaling_start", { sessionId });
    const stops = async () => (await host.profile.diagnostics()).filter((record) => record.stage === "signaling_stop").length;
    const before = await stops();
    await openPage(page, "Remote Control");
    await page.waitForSelector(".passcode-expiry");
    await openPage(page, "Devices");
    await openPage(page, "Settings");
    await sleep(1000);
    assert.equal(await stops(), before);
    await callOk(app, "remote_signaling_stop");
  });

  test("the controller cancels its session while it is still being set up", async () => {
    const { page } = partner;
    await page.click(".session-row .danger-button");
    assert.equal(await text(page, ".session-row .status-text"), "Authorizing");
    assert.equal(await text(page, "#end-title"), "Cancel this connection?");
    await screenshot(page, "sessions-end-dialog");
    await page.click(".dialog-actions .danger-button");
    await page.waitForSelector(".inline-message.success-message");
    assert.equal(await text(page, ".inline-message.success-message"), "Connection cancelled");
    await waitFor("the ended status", async () => (await text(page, ".session-row .status-text")) === "Ended");
    await screenshot(page, "sessions-controller");
  });
});

describe("Settings page", () => {
  const settingsFile = () => path.join(host.profile.env.XDG_CONFIG_HOME, "com.halvorinex.remote/remote-settings.json");
  const keepRunning = '[aria-label="Keep running when closed"]';

  test("a change is saved at once and shown as stored", async () => {
    const { page } = host;
    await openPage(page, "Settings");
    await waitFor("the loaded switches", async () => (await page.$(`${keepRunning}:not([disabled])`)) !== null);
    assert.equal(await page.getAttribute(keepRunning, "aria-checked"), "true");
    await page.click(keepRunning);
    await waitFor("Saved", async () => (await text(page, ".settings-save-state")) === "Saved");
    assert.equal(JSON.parse(await readFile(settingsFile(), "utf8")).keepRunningWhenClosed, false);
    assert.equal(await page.getAttribute(keepRunning, "aria-checked"), "false");
    await screenshot(page, "settings-saved");
    await waitFor("the saved mark to go", async () => (await text(page, ".settings-save-state")) === "");
  });

  test("a settings file the app cannot write puts the switch back", async () => {
    const { page } = host;
    // A folder where the temporary file goes makes every write fail, even for root.
    const blocker = `${settingsFile()}.tmp`;
    await mkdir(blocker);
    try {
      await page.click(keepRunning);
      await waitFor("Could not save", async () => (await text(page, ".settings-save-state")) === "Could not save");
      assert.equal(await page.getAttribute(keepRunning, "aria-checked"), "false");
      assert.equal(JSON.parse(await readFile(settingsFile(), "utf8")).keepRunningWhenClosed, false);
      await screenshot(page, "settings-failed");
    } finally {
      await rm(blocker, { recursive: true });
    }
    await page.click(keepRunning);
    await waitFor("Saved", async () => (await text(page, ".settings-save-state")) === "Saved");
    assert.equal(JSON.parse(await readFile(settingsFile(), "utf8")).keepRunningWhenClosed, true);
  });

  test("texts name this platform's facilities", async () => {
    const { page } = host;
    await page.click('.settings-category-rail button:has-text("Privacy & Support")');
    const body = await page.innerText(".settings-workspace");
    assert.match(body, /protected by the system keyring/);
    assert.doesNotMatch(body, /Windows/);
    await screenshot(page, "settings-privacy");
  });
});

describe("A request for files alone", () => {
  test("is declined on arrival; the host reads why in full and the controller sees it declined", async () => {
    const request = await callOk(partner.app, "remote_request_create", {
      targetPublicDeviceId: host.deviceId,
      passcode: await currentCode(host.app),
      requestedMode: "files",
      requestedPermissions: ["file_transfer"],
    });
    const overlay = await host.app.page("host-request-overlay");
    await overlay.waitForSelector(".host-request-error");
    assert.match(await text(overlay, ".host-request-error"), /does not ask to view the screen.*It was declined\.$/);
    const cut = await overlay.$eval(".host-request-error", (line) => line.scrollWidth > line.clientWidth || line.scrollHeight > line.clientHeight);
    assert.equal(cut, false);
    assert.equal(await overlay.locator("button", { hasText: "Accept" }).count(), 0);
    const outgoing = await callOk(partner.app, "remote_requests", { incoming: false });
    assert.equal(outgoing.find((entry) => entry.request_id === request.request_id)?.status, "declined");
    // It stays for the host to read after the request has left the pending list.
    await sleep(3000);
    assert.equal(await overlay.isClosed(), false);
    await clickClosingItsWindow(host.app, overlay, "button:has-text('Close')");
  });
});

describe("The host's background calls", () => {
  const pollPath = "/api/v1/remote/requests/incoming";

  // Both instances poll the same path; from here on only the partner's polls reach the service.
  before(() => callOk(host.app, "auth_logout"));

  test("a request poll refused for an expired token renews the sign-in away from Remote Control", async () => {
    const { page } = partner;
    await openPage(page, "Settings");
    await service.forgetRequests();
    await service.addFault({ path: pollPath, method: "GET", status: 401, body: {}, times: 1 });
    await waitFor("an answered poll after the refused one", async () => {
      const statuses = (await serviceRequests(pollPath)).map((entry) => entry.status);
      return statuses.includes(401) && statuses.at(-1) === 200;
    });
    assert.equal((await serviceRequests("/auth/refresh")).length, 1);
    assert.ok(await page.$(".desktop-shell"));
  });

  // Last, as it signs this instance out.
  test("a refused renewal returns the main window to the sign-in screen", async () => {
    const { page } = partner;
    await service.addFault({ path: "/api/v1/auth/refresh", method: "POST", status: 401, body: {}, times: 1 });
    await service.addFault({ path: pollPath, method: "GET", status: 401, body: {}, times: 1 });
    await page.waitForSelector("#brenvoly-login-email");
    assert.equal(await page.$(".desktop-shell"), null);
  });
});

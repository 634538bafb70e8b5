import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { startKeyring, startService } from "./account_world.mjs";
import { buildDirectory, makeProfile, startApp, startDesktop } from "./harness.mjs";

const screenshotDir = path.join(buildDirectory, "e2e-screens");
const account = { firstName: "Anna", lastName: "Berg", email: "anna.berg@example.com", password: "Str0ng-Passw0rd!" };

describe("the main window's sign-in flow against the service stand-in", () => {
  let desktop;
  let serviceData;
  let service;
  let profile;
  let keyring;
  let app;
  let page;
  // Every launch, for the errors its pages left unhandled.
  const launches = [];

  const launch = async () => {
    app = await startApp(desktop, { profile, env: { ...service.appEnv, ...keyring.appEnv } });
    launches.push(app);
    page = await app.page("main");
  };
  const windowSize = () =>
    page.evaluate(() => window.__BRENVOLY_INTERNALS__.invoke("plugin:window|inner_size", { label: "main" }));
  const screenshot = (name) => page.screenshot({ path: path.join(screenshotDir, `${name}.png`) });
  const heading = () => page.textContent(".auth-panel h1");
  const signIn = async (email, password) => {
    await page.fill("#brenvoly-login-email", email);
    await page.fill("#brenvoly-login-password", password);
    await page.click(".auth-submit");
  };
  const signOut = async () => {
    await page.click(".sidebar-logout");
    await page.waitForSelector("#brenvoly-login-email");
  };

  before(async () => {
    await mkdir(screenshotDir, { recursive: true });
    desktop = await startDesktop();
    serviceData = await mkdtemp(path.join(tmpdir(), "brenvoly-service-"));
    service = await startService(serviceData);
    profile = await makeProfile();
    keyring = await startKeyring(profile);
    await launch();
  });
  after(async () => {
    await app?.stop();
    await keyring?.stop();
    await service?.stop();
    await profile?.remove();
    await desktop?.stop();
    if (serviceData) await rm(serviceData, { recursive: true, force: true });
  });

  test("a fresh profile shows the sign-in screen at the sign-in height", async () => {
    await page.waitForSelector("#brenvoly-login-email");
    assert.equal(await heading(), "Sign in to this device");
    // The shell keeps its minimum width of 720; the height is the sign-in screen's own.
    assert.equal((await windowSize()).height, 640);
    assert.equal(await page.isDisabled(".auth-retry"), true, "no failed restore to retry");
    await screenshot("sign-in");
  });

  test("a password shorter than 8 characters is not submitted", async () => {
    await signIn("anna.berg@example.com", "Short1!");
    assert.equal(await page.evaluate(() => document.querySelector(".auth-form").checkValidity()), false);
    assert.equal(await page.isVisible(".auth-error.visible"), false);
  });

  test("creating an account signs in and opens the shell on Remote Control", async () => {
    await page.click(".auth-mode-link");
    assert.equal(await heading(), "Create your account");
    await page.fill("#brenvoly-signup-first-name", account.firstName);
    await page.fill("#brenvoly-signup-last-name", account.lastName);
    await page.fill("#brenvoly-signup-email", `  ${account.email} `);
    await page.fill("#brenvoly-signup-password", account.password);
    await screenshot("sign-up");
    await page.click(".auth-submit");
    await page.waitForSelector(".auth-signup-status.is-complete");
    assert.equal(await heading(), "Account created");
    await screenshot("sign-up-created");

    await page.waitForSelector(".desktop-shell");
    assert.equal(await page.title(), "Brenvoly Remote — Remote Control");
    assert.deepEqual(await page.$$eval(".nav-link.active", (links) => links.map((link) => link.textContent)), ["Remote Control"]);
    assert.equal(await page.textContent(".account-copy strong"), account.email);
    assert.equal(await page.textContent(".account-avatar"), "AB");
    assert.deepEqual(await windowSize(), { width: 800, height: 550 });
    await page.waitForFunction(() => !document.querySelector(".sidebar-status small")?.textContent?.endsWith("—"));
    assert.equal(await page.textContent(".sidebar-status small"), "Brenvoly Remote 0.1.0");
    await screenshot("shell-remote-control");
  });

  test("the sidebar opens each page and the account block opens Settings", async () => {
    await page.click(".nav-link:has-text('Screen Sharing')");
    assert.equal(await page.textContent(".utility-page h2"), "Share this screen");
    assert.equal(await page.title(), "Brenvoly Remote — Screen Sharing");
    await screenshot("shell-screen-sharing");
    await page.click(".account-block");
    assert.equal(await page.title(), "Brenvoly Remote — Settings");
    assert.equal(await page.textContent(".nav-link.active"), "Settings");
  });

  test("signing out returns to the sign-in screen and drops a partner's access code no window has read", async () => {
    const payloadKey = "brenvoly:remote-window-payload:controller-session";
    await page.evaluate((key) => localStorage.setItem(key, JSON.stringify({ targetDeviceId: "987654321", targetAccessCode: "AB12CD34" })), payloadKey);
    await signOut();
    assert.deepEqual(JSON.parse(await page.evaluate((key) => localStorage.getItem(key), payloadKey)), { targetDeviceId: "987654321" });
  });

  test("a wrong password shows the service's message", async () => {
    await signIn(account.email, "Wrong-Passw0rd!");
    await page.waitForSelector(".auth-error.visible");
    assert.equal(await page.textContent(".auth-error.visible"), "The email or password is incorrect.");
    assert.equal(await page.textContent(".auth-submit"), "Sign in");
    await screenshot("sign-in-wrong-password");
  });

  test("a refused sign-up keeps the names and the address, not the password", async () => {
    await page.click(".auth-mode-link");
    const typed = { "#brenvoly-signup-first-name": "Anna", "#brenvoly-signup-last-name": "Berg", "#brenvoly-signup-email": account.email };
    for (const [selector, value] of Object.entries(typed)) await page.fill(selector, value);
    await page.fill("#brenvoly-signup-password", account.password);
    await page.click(".auth-submit");
    await page.waitForSelector(".auth-error.visible");
    assert.equal(await heading(), "Create your account");
    for (const [selector, value] of Object.entries(typed)) assert.equal(await page.inputValue(selector), value);
    assert.equal(await page.inputValue("#brenvoly-signup-password"), "");
    await screenshot("sign-up-refused");
    await page.click(".auth-mode-link");
  });

  test("a restart restores the saved session without signing in", async () => {
    await signIn(account.email, account.password);
    await page.waitForSelector(".desktop-shell");
    await app.stop();
    // A slow token refresh keeps the restoring screen up long enough to see it, on a busy machine too,
    // and still answers well within the app's own limit for an exchange.
    await service.addFault({ path: "/api/v1/auth/refresh", delay_ms: 10000, times: 1 });
    await launch();
    await page.waitForSelector(".auth-restoring");
    assert.equal(await heading(), "Restoring your secure session");
    await screenshot("restoring");
    await page.waitForSelector(".desktop-shell");
    assert.equal(await page.textContent(".account-copy strong"), account.email);
  });

  test("a device the service cannot verify leads to the device-recovery screen", async () => {
    await signOut();
    for (const path of ["/api/v1/remote/devices/current", "/api/v1/remote/devices/register"]) {
      await service.addFault({ path, status: 503, body: { detail: "Device service is down." } });
    }
    await signIn(account.email, account.password);
    await page.waitForSelector(".device-setup-panel");
    assert.equal(await page.textContent(".device-setup-kicker"), "DEVICE RECOVERY");
    assert.match(await page.textContent(".device-setup-panel p"), /^Your Brenvoly account is signed in successfully\. \S/);
    await screenshot("device-recovery");

    await service.clearFaults();
    await page.click(".device-setup-actions .auth-submit");
    await page.waitForSelector(".desktop-shell");
  });

  test("a failed restore offers the saved session again", async () => {
    await app.stop();
    await service.addFault({ path: "/api/v1/auth/refresh", drop: true, times: 1 });
    await launch();
    await page.waitForSelector(".auth-error.visible");
    assert.equal(await page.isEnabled(".auth-retry"), true);
    await screenshot("sign-in-restore-failed");
    await page.click(".auth-retry");
    await page.waitForSelector(".desktop-shell");
  });

  test("no screen left an error or a promise rejection unhandled", () => {
    assert.deepEqual(launches.flatMap((launch) => launch.pageErrors()), []);
  });
});

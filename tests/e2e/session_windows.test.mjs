import assert from "node:assert/strict";
import { after, afterEach, before, describe, test } from "node:test";
import { callOk, closeAllButMain, openWithPayload, sleep, startLoneApp, waitFor } from "./harness.mjs";
import { indicatorPayload } from "./session_payloads.mjs";

let lone;
let app;
before(async () => {
  lone = await startLoneApp();
  ({ app } = lone);
});
afterEach(() => closeAllButMain(app));
after(() => lone?.stop());

describe("the host's request overlay", () => {
  test("shows who asks for what before Accept, without the focus on Accept", async () => {
    const expiresAt = new Date(Date.now() + 90_000).toISOString();
    const page = await openWithPayload(
      app,
      "host-request-overlay",
      {
        requestId: "req-e2e-1",
        currentDeviceId: "111222333",
        requestingDeviceId: "999888777",
        targetDeviceId: "111222333",
        requesterName: "Anna Berg",
        requestingDeviceName: "Anna's laptop",
        requestingPlatform: "windows",
        mode: "desktop",
        permissions: ["screen_view", "remote_input"],
        expiresAt,
      },
      { title: "Brenvoly Remote Request", width: 660, height: 58, decorations: false, alwaysOnTop: true, focus: true },
    );
    const text = await waitFor("the request strip with its countdown running", () =>
      page.evaluate(() => {
        const text = document.querySelector(".host-request-runtime")?.textContent ?? "";
        return /[1-9]\d* seconds/.test(text) ? text : undefined;
      }),
    );
    assert.match(text, /Anna Berg requests access/);
    assert.match(text, /View and control/);
    // No more than the full 90 and no less than what is left now: the page may be a tick behind.
    const secondsShown = Number(/(\d+) seconds/.exec(text)[1]);
    const secondsLeft = Math.floor((Date.parse(expiresAt) - Date.now()) / 1000);
    assert.ok(secondsLeft <= secondsShown && secondsShown <= 90, `${secondsShown} seconds shown, ${secondsLeft} left`);
    const focused = await page.evaluate(() => document.activeElement?.textContent ?? "");
    assert.notEqual(focused, "Accept");
    await page.screenshot({ path: process.env.BRENVOLY_SCREENSHOT_DIR ? `${process.env.BRENVOLY_SCREENSHOT_DIR}/request-overlay.png` : undefined });
  });
});

describe("the controller's session window", () => {
  test("without a payload waits in its preparing view and can be closed from it", async () => {
    const page = await openWithPayload(app, "controller-session", null, { title: "Brenvoly Remote Session", width: 900, height: 640, decorations: false });
    const heading = await waitFor("the waiting view", () =>
      page.evaluate(() => document.querySelector(".controller-waiting h1")?.textContent ?? undefined),
    );
    assert.equal(heading, "Preparing connection");
    const controls = await page.evaluate(() => [...document.querySelectorAll(".controller-result-window-control")].map((button) => button.getAttribute("aria-label")));
    assert.deepEqual(controls, ["Minimize", "Close session window"]);
    await page.screenshot({ path: process.env.BRENVOLY_SCREENSHOT_DIR ? `${process.env.BRENVOLY_SCREENSHOT_DIR}/controller-waiting.png` : undefined });
  });
});

describe("the host's session indicator", () => {
  test("without a session shows it in the bar and opens its controls", async () => {
    const page = await openWithPayload(
      app,
      "host-session-indicator",
      indicatorPayload(),
      { title: "Brenvoly Remote Connected", width: 320, height: 44, decorations: false, alwaysOnTop: true, focus: false },
    );
    const title = await waitFor("the bar", () => page.evaluate(() => document.querySelector(".host-indicator-summary strong")?.textContent ?? undefined));
    assert.equal(title, "Brenvoly Session unavailable");
    await page.click(".host-indicator-summary");
    const panel = await waitFor("the controls", () => page.evaluate(() => document.querySelector(".host-indicator-panel")?.textContent ?? undefined));
    assert.match(panel, /999 888 777 0/);
    assert.match(panel, /Mouse and keyboard unavailable/);
    assert.equal(await page.evaluate(() => document.querySelector(".host-indicator-actions button:nth-child(2)").disabled), true);
    await page.screenshot({ path: process.env.BRENVOLY_SCREENSHOT_DIR ? `${process.env.BRENVOLY_SCREENSHOT_DIR}/indicator-controls.png` : undefined });
  });

  // Focus moves away while a button stays held on another window, as a controller's press does.
  test("keeps its controls open on focus loss while the controller may control", async () => {
    const desktop = lone.desktop;
    const cases = [
      { permissions: ["screen_view", "remote_input"], staysOpen: true },
      { permissions: ["screen_view"], staysOpen: false },
    ];
    for (const { permissions, staysOpen } of cases) {
      await closeAllButMain(app);
      const page = await openWithPayload(
        app,
        "host-session-indicator",
        { ...indicatorPayload(), permissions },
        { title: "Brenvoly Remote Connected", width: 340, height: 318, decorations: false, alwaysOnTop: true, focus: true },
      );
      await page.click(".host-indicator-summary");
      await page.waitForSelector(".host-indicator-panel");
      await desktop.xdotool("search", "--name", "^Brenvoly Remote$", "windowfocus", "--sync", "%1", "mousemove", "--window", "%1", "200", "200", "mousedown", "1");
      try {
        await waitFor("the indicator to lose the focus", async () => !(await page.evaluate(() => document.hasFocus())));
        await sleep(300);
        const buttons = await page.$$eval(".host-indicator-panel button", (all) => all.map((button) => button.textContent.trim()));
        if (staysOpen) {
          assert.ok(buttons.some((text) => /Stop sharing/.test(text)), `buttons: ${buttons}`);
          assert.ok(buttons.some((text) => /^End/.test(text)), `buttons: ${buttons}`);
        } else {
          assert.deepEqual(buttons, []);
        }
      } finally {
        await desktop.xdotool("mouseup", "1");
      }
    }
  });

  // A running CSS animation has the web engine draw the window sixty times a second.
  test("folded to its dot, pulses without a running animation", async () => {
    const page = await openWithPayload(
      app,
      "host-session-indicator",
      indicatorPayload(),
      { title: "Brenvoly Remote Connected", width: 320, height: 44, decorations: false, alwaysOnTop: true, focus: false },
    );
    await page.click(".host-indicator-collapse");
    await page.waitForSelector(".host-indicator-minimal .host-indicator-dot");
    const seen = await page.evaluate(async () => {
      const looks = new Set();
      for (let sample = 0; sample < 40; sample += 1) {
        const style = getComputedStyle(document.querySelector(".host-indicator-dot"));
        looks.add(`${style.opacity} ${style.transform}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return { looks: [...looks], animations: document.getAnimations().length };
    });
    assert.equal(seen.animations, 0);
    assert.ok(seen.looks.length >= 3, `the dot looked the same all along: ${seen.looks}`);
    assert.ok(seen.looks.some((look) => look.startsWith("1 ")), `never at rest: ${seen.looks}`);
    assert.ok(seen.looks.some((look) => look.startsWith("0.55 ")), `never halfway: ${seen.looks}`);
  });
});

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { callOk, openWithPayload, startLoneApp, waitFor } from "./harness.mjs";

// The shell's wait for a page that heard a close request and has not closed its window yet.
const GRACE_MS = 2500;

let lone;
let app;
before(async () => {
  lone = await startLoneApp();
  ({ app } = lone);
});
after(() => lone?.stop());

const openLabels = () => callOk(app, "plugin:window|get_all_windows");

// The session windows' own size and look, with the payload first.
const openWindow = (label, title, payload) =>
  openWithPayload(app, label, payload, { title, width: 420, height: 60, decorations: false, focus: false });

const endedSessions = async () =>
  (await lone.profile.diagnostics()).filter((record) => record.stage === "host_indicator_session_ended").map((record) => record.session_id);

describe("a window closed from outside its page", () => {
  const routes = [
    ["by another window's close command", () => callOk(app, "plugin:window|close", { label: "host-session-indicator" })],
    ["by the window manager", () => lone.desktop.askToClose("Brenvoly Remote Connected")],
  ];
  for (const [route, close] of routes) {
    test(`${route} lets the host's indicator end its session first`, async () => {
      const sessionId = `e2e-session-${routes.findIndex(([name]) => name === route)}`;
      await openWindow("host-session-indicator", "Brenvoly Remote Connected", {
        sessionId,
        currentDeviceId: "111222333",
        requestingDeviceId: "999888777",
        targetDeviceId: "111222333",
        requesterName: "Anna Berg",
        requestingDeviceName: "Anna's laptop",
        mode: "desktop",
        permissions: ["screen_view"],
        startedAt: new Date().toISOString(),
      });
      // Signed out, its start fails; by then the page listens for close requests.
      await waitFor("the indicator's start to fail", async () =>
        (await lone.profile.diagnostics()).some((record) => record.stage === "host_session_start_failed" && record.session_id === sessionId),
      );

      await close();
      await waitFor("the indicator to close", async () => !(await openLabels()).includes("host-session-indicator"));
      assert.ok((await endedSessions()).includes(sessionId), "the page ended its session before the window went");
    });
  }
});

describe("the shell's wait for a page", () => {
  const label = "host-end-confirmation";
  const cases = [
    ["a page that hears the request and never closes its window goes after the grace time", true],
    ["a page that does not listen for the request goes at once", false],
  ];
  for (const [name, listens] of cases) {
    test(name, async () => {
      const page = await openWindow(label, "End Brenvoly Remote Session", null);
      const main = await app.page("main");
      await main.evaluate(() => localStorage.removeItem("e2e-close-heard"));
      if (listens) {
        await page.evaluate(() =>
          window.__BRENVOLY_INTERNALS__.listen("window-close-requested", () => localStorage.setItem("e2e-close-heard", "yes")),
        );
      }

      // A second request while the first waits neither closes the window early nor twice.
      const requests = listens ? 2 : 1;
      const startedAt = Date.now();
      const answers = await Promise.all(Array.from({ length: requests }, () => app.call("main", "plugin:window|close", { label })));
      const waited = Date.now() - startedAt;

      assert.deepEqual(answers, Array(requests).fill({ ok: null }));
      assert.equal((await openLabels()).includes(label), false, "the window is gone once the close is answered");
      assert.equal(await main.evaluate(() => localStorage.getItem("e2e-close-heard")), listens ? "yes" : null);
      if (listens) assert.ok(waited >= GRACE_MS - 100, `closed after ${waited} ms`);
      else assert.ok(waited < GRACE_MS - 500, `closed after ${waited} ms`);
    });
  }
});

import assert from "node:assert/strict";
import { after, afterEach, before, describe, test } from "node:test";
import { callOk, closeAllButMain, openWithPayload, startLoneApp, waitFor } from "./harness.mjs";
import { indicatorPayload } from "./session_payloads.mjs";

// The shell's wait for a page that heard a close request and has not closed its window yet.
const GRACE_MS = 2500;

let lone;
let app;
before(async () => {
  lone = await startLoneApp();
  ({ app } = lone);
});
afterEach(() => closeAllButMain(app));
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
      await openWindow("host-session-indicator", "Brenvoly Remote Connected", indicatorPayload(sessionId));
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
    { name: "a page that hears the request and never closes its window goes after the grace time", listens: true, crash: null },
    { name: "a page that does not listen for the request goes at once", listens: false, crash: null },
    { name: "a page whose renderer died after it began to listen goes at once", listens: true, crash: "before" },
    { name: "a page whose renderer dies while the shell waits goes at once", listens: true, crash: "while waiting" },
  ];
  for (const { name, listens, crash } of cases) {
    test(name, async () => {
      const page = await openWindow(label, "End Brenvoly Remote Session", null);
      const main = await app.page("main");
      await main.evaluate(() => localStorage.removeItem("e2e-close-heard"));
      if (listens) {
        await page.evaluate(() =>
          window.__BRENVOLY_INTERNALS__.listen("window-close-requested", () => localStorage.setItem("e2e-close-heard", "yes")),
        );
      }
      const crashRenderer = async () => {
        const crashed = new Promise((resolve) => page.once("crash", resolve));
        // The command itself never answers: its page is gone.
        (await page.context().newCDPSession(page)).send("Page.crash").catch(() => undefined);
        await crashed;
      };
      if (crash === "before") await crashRenderer();
      const waits = listens && crash === null;

      // A second request while the first waits neither closes the window early nor twice. Requests
      // and answers are timed in the main page, so the test's own round trips do not count.
      const requests = waits ? 2 : 1;
      const answering = main.evaluate(async ([target, count]) => {
        const requestedAt = Date.now();
        const close = () =>
          window.__BRENVOLY_INTERNALS__.invoke("plugin:window|close", { label: target }).then((ok) => ({ ok }), (error) => ({ error }));
        const answers = await Promise.all(Array.from({ length: count }, close));
        return { answers, requestedAt, answeredAt: Date.now() };
      }, [label, requests]);
      let crashedAt;
      if (crash === "while waiting") {
        await waitFor("the page to hear the request", () => main.evaluate(() => localStorage.getItem("e2e-close-heard")));
        crashedAt = Date.now();
        await crashRenderer();
      }
      const { answers, requestedAt, answeredAt } = await answering;
      // Counted from the moment the shell had no reason left to wait.
      const waited = answeredAt - (crashedAt ?? requestedAt);

      assert.deepEqual(answers, Array(requests).fill({ ok: null }));
      assert.equal((await openLabels()).includes(label), false, "the window is gone once the close is answered");
      assert.equal(await main.evaluate(() => localStorage.getItem("e2e-close-heard")), listens && crash !== "before" ? "yes" : null);
      if (waits) assert.ok(waited >= GRACE_MS - 100, `closed after ${waited} ms`);
      else assert.ok(waited < GRACE_MS - 500, `closed after ${waited} ms`);
    });
  }
});

describe("a session window whose page is lost", () => {
  const controllerPayload = { targetDeviceId: "999888777", targetAccessCode: "", mode: "desktop", permissions: ["screen_view"] };
  const ways = [
    ["crashes", async (page) => (await page.context().newCDPSession(page)).send("Page.crash").catch(() => undefined)],
    ["reloads", (page) => page.evaluate(() => location.reload()).catch(() => undefined)],
  ];
  const windows = [
    ["host-session-indicator", "Brenvoly Remote Connected", "host", indicatorPayload],
    ["controller-session", "Brenvoly Remote Session", "controller", () => controllerPayload],
  ];
  for (const [label, title, role, payload] of windows) {
    for (const [way, lose] of ways) {
      test(`the ${role}'s window whose page ${way} has its session torn down by the back end and closes`, async () => {
        const lost = async () => (await lone.profile.diagnostics()).filter((record) => record.stage === "session_page_lost");
        const before = (await lost()).length;
        await callOk(app, "plugin:window|hide", { label: "main" });
        const page = await openWindow(label, title, payload(`e2e-lost-${role}`));
        await page.waitForSelector(".remote-runtime-root");
        await lose(page);
        await waitFor("the window to close", async () => !(await openLabels()).includes(label));
        const records = await waitFor("the back end's teardown", async () => ((await lost()).length > before ? lost() : undefined));
        assert.deepEqual(records.at(-1).details, { window: label, role, torn_down: true });
        // The controller's window had the main window hidden; it comes back with the window's end.
        assert.equal(await callOk(app, "plugin:window|is_visible", { label: "main" }), role === "controller");
      });
    }
  }
});

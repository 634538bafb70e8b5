// Every screen and window state a user meets, in the real web views at the sizes a user can give
// them: nothing may stick out of its box sideways and no text may be cut off. A screenshot of each
// state stays in build/dev/e2e-screens/layout for a person to look at.

import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { startKeyring, startService } from "./account_world.mjs";
import { buildDirectory, callOk, makeProfile, openWithPayload, sleep, startApp, startDesktop, waitFor } from "./harness.mjs";
import { layoutProblems } from "./layout_check.mjs";

const artefacts = path.join(buildDirectory, "e2e-screens/layout");
const account = { firstName: "Maximiliane", lastName: "Vandenberghe-Oyelaran", email: "maximiliane.vandenberghe-oyelaran@example.com", password: "Str0ng-Passw0rd!" };
// The main window's configured minimum and its size once signed in.
const mainSizes = [
  { name: "minimum", width: 720, height: 500 },
  { name: "default", width: 800, height: 550 },
];
// The controller's window: its smallest size and its size on this test's 1280 x 800 screen.
const controllerSizes = [
  { name: "minimum", width: 900, height: 640 },
  { name: "default", width: 1208, height: 728 },
];

let desktop;
let serviceData;
let service;
let keyring;
let profile;
let app;
const found = [];

async function resize(label, { width, height }) {
  await callOk(app, "plugin:window|set_size", { label, width, height });
  const page = await app.page(label);
  await waitFor(`${label} at ${width} x ${height}`, () => page.evaluate(([w, h]) => innerWidth === w && innerHeight === h, [width, height]));
}

// Checks the state shown now and keeps its screenshot; `sizes` are tried in turn when given.
async function checkState(label, name, sizes = [null]) {
  const page = await app.page(label);
  for (const size of sizes) {
    if (size) await resize(label, size);
    // Layout settles after a resize in the next frames.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const shot = size ? `${name}-${size.name}` : name;
    await page.screenshot({ path: path.join(artefacts, `${shot}.png`) });
    for (const problem of await layoutProblems(page)) found.push(`${shot}: ${problem}`);
  }
}

function assertNothingFound() {
  const problems = found.splice(0);
  assert.deepEqual(problems, [], `\n${problems.join("\n")}`);
}

before(async () => {
  await rm(artefacts, { recursive: true, force: true });
  await mkdir(artefacts, { recursive: true });
  desktop = await startDesktop();
  serviceData = await mkdtemp(path.join(tmpdir(), "brenvoly-service-"));
  service = await startService(serviceData);
  profile = await makeProfile();
  keyring = await startKeyring(profile);
  app = await startApp(desktop, { profile, env: { ...service.appEnv, ...keyring.appEnv } });
});

after(async () => {
  await app?.stop();
  await keyring?.stop();
  await profile?.remove();
  await service?.stop();
  await desktop?.stop();
  if (serviceData) await rm(serviceData, { recursive: true, force: true });
});

// Each fault the check looks for, shown in a window of the app that fits: the check reports the
// faulty box, and the same box made to fit leaves nothing to report. The page's content rules
// refuse style attributes, so the fixtures are styled through their style objects.
describe("the layout check", () => {
  const label = "host-end-confirmation";
  const words = "A line of words long enough to need several lines in a narrow box";
  const placed = { position: "fixed", top: "8px", left: "8px" };
  const narrowText = { ...placed, width: "120px", overflow: "hidden" };
  const clamped = { ...narrowText, display: "-webkit-box", webkitBoxOrient: "vertical" };
  // [fault, element, its text, its style, the style that shows the fault, the style that fits, what is reported]
  const cases = [
    ["text cut at the bottom of a box that hides its overflow", "p", words, narrowText, { height: "20px" }, {}, /p#fixture .* cuts its content at the bottom/],
    ["text cut by a line clamp", "p", words, clamped, { webkitLineClamp: "2" }, { webkitLineClamp: "9" }, /p#fixture .* cuts its content at the bottom/],
    ["text cut with an ellipsis", "p", words, narrowText, { whiteSpace: "nowrap", textOverflow: "ellipsis" }, {}, /p#fixture .* holds \d+px in 120px/],
    ["a box past the window's left edge", "div", "left", { position: "fixed", width: "100px" }, { left: "-40px" }, { left: "0" }, /div#fixture .* past the window's left edge/],
    ["a box past the window's right edge", "div", "right", { position: "fixed", width: "100px" }, { right: "-40px" }, { right: "0" }, /div#fixture .* past the window's right edge/],
    ["a drop-down narrower than its choice", "select", "A choice wider than its box", placed, { width: "90px" }, { width: "auto" }, /select#fixture .* shows its choice/],
    ["a page taller than a window that cannot scroll", "div", "below", { position: "absolute", height: "60px" }, { top: "100%" }, { top: "0" }, /the page holds \d+px in the window's \d+px and cannot scroll/],
  ];
  let page;

  before(async () => {
    page = await openWithPayload(app, label, { sessionId: "session-layout", currentDeviceId: "111222333", requesterName: "Anna Berg" }, { title: "Layout check", width: 420, height: 230, decorations: false });
    await page.waitForSelector("button");
  });
  after(() => callOk(app, "plugin:window|close", { label }));

  const problemsWith = async (tag, text, style) => {
    await page.evaluate(
      ([tagName, content, properties]) => {
        const fixture = document.createElement(tagName);
        fixture.id = "fixture";
        if (tagName === "select") fixture.append(new Option(content));
        else fixture.textContent = content;
        Object.assign(fixture.style, properties);
        document.body.append(fixture);
      },
      [tag, text, style],
    );
    try {
      return await layoutProblems(page);
    } finally {
      await page.evaluate(() => document.getElementById("fixture").remove());
    }
  };

  for (const [fault, tag, text, style, faulty, fitting, reported] of cases) {
    test(`finds ${fault}`, async () => {
      const found = await problemsWith(tag, text, { ...style, ...faulty });
      assert.ok(found.some((problem) => reported.test(problem)), `found: ${found.join("\n")}`);
      assert.deepEqual(await problemsWith(tag, text, { ...style, ...fitting }), []);
    });
  }
});

describe("the main window", () => {
  test("sign-in and sign-up with an error fit", async () => {
    const page = await app.page("main");
    await page.waitForSelector("#brenvoly-login-email");
    await checkState("main", "sign-in", mainSizes);

    await callOk(app, "auth_signup", account);
    await page.click(".auth-mode-link");
    await page.fill("#brenvoly-signup-first-name", account.firstName);
    await page.fill("#brenvoly-signup-last-name", account.lastName);
    await page.fill("#brenvoly-signup-email", account.email);
    await page.fill("#brenvoly-signup-password", account.password);
    await page.click(".auth-submit");
    await page.waitForSelector(".auth-error.visible");
    await checkState("main", "sign-up-error", mainSizes);
    assertNothingFound();
  });

  test("every page and every settings category fit", async () => {
    const page = await app.page("main");
    await page.click(".auth-mode-link");
    await page.fill("#brenvoly-login-email", account.email);
    await page.fill("#brenvoly-login-password", account.password);
    await page.click(".auth-submit");
    await page.waitForSelector(".desktop-shell");
    await page.waitForSelector(".passcode-value");
    await checkState("main", "page-remote-control", mainSizes);

    for (const [label, ready] of [["Devices", ".device-detail-panel"], ["Sessions", ".management-page"], ["Screen Sharing", ".utility-page"]]) {
      await page.click(`.main-navigation .nav-link:has-text("${label}")`);
      await page.waitForSelector(ready);
      await sleep(300);
      await checkState("main", `page-${label.toLowerCase().replace(" ", "-")}`, mainSizes);
    }

    await page.click('.main-navigation .nav-link:has-text("Settings")');
    const categories = await page.$$eval(".settings-category-rail button", (buttons) => buttons.map((button) => button.querySelector("strong")?.textContent ?? ""));
    assert.ok(categories.length >= 5, `categories: ${categories}`);
    for (const [index, category] of categories.entries()) {
      await page.click(`.settings-category-rail button >> nth=${index}`);
      await sleep(200);
      await checkState("main", `settings-${category.toLowerCase().replace(/[^a-z]+/g, "-")}`, mainSizes);
    }
    assertNothingFound();
  });
});

describe("the host's windows", () => {
  const request = {
    requestId: "req-layout",
    currentDeviceId: "111222333",
    requestingDeviceId: "999888777",
    targetDeviceId: "111222333",
    requesterName: "Maximiliane Vandenberghe-Oyelaran",
    requestingDeviceName: "Maximiliane's workstation",
    requestingPlatform: "linux",
    mode: "desktop",
    permissions: ["screen_view", "remote_input"],
    expiresAt: new Date(Date.now() + 600_000).toISOString(),
  };
  const popup = { decorations: false, resizable: false, alwaysOnTop: true, skipTaskbar: true };
  // A long name (57 characters) takes three lines in the indicator's controls.
  const longName = "Maximiliane Josefine Vandenberghe-Oyelaran de la Fontaine";

  test("the request overlay fits, also when it declines a request on arrival", async () => {
    for (const [name, permissions] of [["request-overlay", request.permissions], ["request-overlay-declined", ["file_transfer"]]]) {
      const page = await openWithPayload(app, "host-request-overlay", { ...request, permissions }, { title: "Brenvoly Remote Request", width: 660, height: 58, ...popup });
      await page.waitForSelector(".host-request-copy");
      await checkState("host-request-overlay", name);
      await callOk(app, "plugin:window|close", { label: "host-request-overlay" });
    }
    assertNothingFound();
  });

  test("the session indicator fits as a bar, with its controls and minimal", async () => {
    const payload = {
      sessionId: "",
      currentDeviceId: request.currentDeviceId,
      requestingDeviceId: request.requestingDeviceId,
      targetDeviceId: request.targetDeviceId,
      requesterName: longName,
      requestingDeviceName: request.requestingDeviceName,
      mode: "desktop",
      permissions: request.permissions,
      startedAt: new Date().toISOString(),
    };
    const page = await openWithPayload(app, "host-session-indicator", payload, { title: "Brenvoly Remote Connected", width: 320, height: 44, ...popup, focus: false });
    await page.waitForSelector(".host-indicator-summary");
    await checkState("host-session-indicator", "indicator-bar");
    await page.click(".host-indicator-summary");
    await page.waitForSelector(".host-indicator-panel");
    await waitFor("the controls' size", () => page.evaluate(() => innerHeight === 318));
    await checkState("host-session-indicator", "indicator-controls");
    await page.click(".host-indicator-panel button[aria-label='Collapse controls']");
    await page.click(".host-indicator-collapse");
    await page.waitForSelector(".host-indicator-minimal");
    await waitFor("the minimal size", () => page.evaluate(() => innerWidth === 34));
    await checkState("host-session-indicator", "indicator-minimal");
    await callOk(app, "plugin:window|close", { label: "host-session-indicator" });
    assertNothingFound();
  });

  test("the end confirmation fits", async () => {
    const page = await openWithPayload(
      app,
      "host-end-confirmation",
      { sessionId: "session-layout", currentDeviceId: request.currentDeviceId, requesterName: request.requesterName },
      { title: "End Brenvoly Remote Session", width: 420, height: 230, ...popup },
    );
    await page.waitForSelector("button");
    await checkState("host-end-confirmation", "end-confirmation");
    await callOk(app, "plugin:window|close", { label: "host-end-confirmation" });
    assertNothingFound();
  });
});

describe("the controller's window", () => {
  test("its waiting view and its failure view fit at its smallest and usual size", async () => {
    const options = { title: "Brenvoly Remote Session", width: 1208, height: 728, decorations: false, resizable: true };
    const waiting = await openWithPayload(app, "controller-session", null, options);
    await waiting.waitForSelector(".controller-waiting h1");
    await checkState("controller-session", "controller-waiting", controllerSizes);
    await callOk(app, "plugin:window|close", { label: "controller-session" });
    await waitFor("the window to go", async () => !(await callOk(app, "plugin:window|get_all_windows")).includes("controller-session"));

    const failing = await openWithPayload(
      app,
      "controller-session",
      {
        requestId: "",
        currentDeviceId: "111222333",
        requestingDeviceId: "111222333",
        targetDeviceId: "123456789",
        targetDeviceName: "123 456 789",
        targetAccessCode: "ABCD2345",
        mode: "desktop",
        permissions: ["screen_view", "remote_input"],
      },
      options,
    );
    await failing.waitForSelector(".remote-runtime-error");
    await checkState("controller-session", "controller-failed", controllerSizes);
    await callOk(app, "plugin:window|close", { label: "controller-session" });
    assertNothingFound();
  });
});

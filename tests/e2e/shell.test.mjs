import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { chmod, mkdir, readFile, writeFile } from "node:fs/promises";
import { hostname } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import {
  appWindows,
  launchAgain,
  makeProfile,
  sleep,
  startApp,
  startDesktop,
  trayIconGeometry,
  waitFor,
} from "./harness.mjs";

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

async function callOk(app, label, command, args) {
  const answer = await app.call(label, command, args);
  assert.ok("ok" in answer, `${command} failed: ${JSON.stringify(answer.error)}`);
  return answer.ok;
}

const isVisible = (app, label) => callOk(app, "main", "plugin:window|is_visible", { label });

describe("a normal start", () => {
  let profile;
  let app;
  before(async () => {
    profile = await makeProfile();
    app = await startApp(desktop, { profile });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  test("opens the main window with its title, visible, and keeps its minimum width", async () => {
    assert.deepEqual(await callOk(app, "main", "plugin:window|get_all_windows"), ["main"]);
    assert.equal(await callOk(app, "main", "plugin:window|title", { label: "main" }), "Brenvoly Remote");
    // Signed out, the front end asks for 430 x 640; the shell holds the configured minimum width.
    await waitFor("the sign-in size", async () => {
      const size = await callOk(app, "main", "plugin:window|inner_size", { label: "main" });
      return size.width === 720 && size.height === 640;
    });
    assert.equal(await isVisible(app, "main"), true);
  });

  test("answers the application's commands from the page", async () => {
    assert.equal(await callOk(app, "main", "is_host_background"), false);
    const settings = await callOk(app, "main", "remote_settings_get");
    assert.equal(settings.startWithWindows, true);
    assert.equal(settings.keepRunningWhenClosed, true);
  });

  test("refuses bad calls with the framework's texts", async () => {
    const cases = [
      ["a missing argument", "remote_target_remember", {}, /^invalid args `partnerId` for command `remote_target_remember`/],
      ["an argument of the wrong type", "remote_requests", { incoming: "yes" }, /^invalid args `incoming` for command `remote_requests`/],
      ["a name that differs in case", "Is_host_background", {}, /^command `Is_host_background` not found$/],
      ["a window setter outside the permission set", "plugin:window|set_min_size", { label: "main", width: 720, height: 500 }, /not allowed for window `main`/],
      ["the autostart group", "plugin:autostart|enable", {}, /not allowed for window `main`/],
      ["a window command without its label", "plugin:window|show", {}, /^invalid args `label` for command `plugin:window\|show`/],
      ["a window that does not exist", "plugin:window|show", { label: "nowhere" }, /^window `nowhere` not found$/],
    ];
    for (const [name, command, args, expected] of cases) {
      const answer = await app.call("main", command, args);
      assert.match(String(answer.error), expected, name);
    }
  });

  test("a call nested far too deep, written raw to the web channel, is refused and the app lives on", async () => {
    const page = await app.page("main");
    const deep = 100000;
    const outcome = await page.evaluate(async (levels) => {
      const transport = qt.webChannelTransport;
      // The shape of a real call, as the page's own channel writes it.
      const written = [];
      const send = transport.send;
      transport.send = function (message) {
        written.push(message);
        return send.call(this, message);
      };
      try {
        await window.__BRENVOLY_INTERNALS__.invoke("is_host_background");
      } finally {
        transport.send = send;
      }
      const call = written.map((message) => JSON.parse(message)).find((message) => Array.isArray(message.args));

      // What any script in the page can do: write raw text, here a call whose argument text nests
      // 100,000 arrays, which JSON.stringify in invoke() could not even produce.
      const callId = 987654321;
      const messageId = 987654321;
      const argumentsText = `{"stage":"e2e","details":${"[".repeat(levels)}${"]".repeat(levels)}}`;
      const answered = new Promise((resolve) => {
        const receive = transport.onmessage;
        transport.onmessage = function (message) {
          const data = typeof message.data === "string" ? JSON.parse(message.data) : message.data;
          if (data.id === messageId) return undefined; // the channel's own receipt for the raw call
          if (Array.isArray(data.args) && data.args[0] === callId) {
            transport.onmessage = receive;
            resolve({ succeeded: data.args[1], answer: JSON.parse(data.args[2]) });
          }
          return receive.call(this, message);
        };
      });
      transport.send(JSON.stringify({ ...call, id: messageId, args: [callId, "remote_runtime_diagnostic", argumentsText] }));
      return answered;
    }, deep);

    assert.deepEqual(outcome, {
      succeeded: false,
      answer: "invalid args `details` for command `remote_runtime_diagnostic`: arrays and objects nested more than 127 levels deep",
    });
    assert.equal(app.process.exitCode, null, "the app is still running");
    assert.equal(await callOk(app, "main", "is_host_background"), false);
  });

  test("a call whose argument text is larger than the bridge takes is refused", async () => {
    const answer = await app.call("main", "remote_runtime_diagnostic", { stage: "e2e", details: "x".repeat(2 * 1024 * 1024) });
    assert.equal(answer.error, "invalid args for command `remote_runtime_diagnostic`: the arguments are larger than 1048576 bytes");
    assert.equal(await callOk(app, "main", "is_host_background"), false);
  });

  test("a permitted window setter works in the same moment a refused one fails", async () => {
    const page = await app.page("main");
    const [refused, resized] = await page.evaluate(() => {
      const { invoke } = window.__BRENVOLY_INTERNALS__;
      const settle = (call) => call.then((ok) => ({ ok }), (error) => ({ error }));
      return Promise.all([
        settle(invoke("plugin:window|set_min_size", { label: "main", width: 720, height: 500 })),
        settle(invoke("plugin:window|set_size", { label: "main", width: 810, height: 560 })),
      ]);
    });
    assert.ok(refused.error, "set_min_size must be refused");
    assert.deepEqual(resized, { ok: null });
    assert.deepEqual(await callOk(app, "main", "plugin:window|inner_size", { label: "main" }), { width: 810, height: 560 });
    await callOk(app, "main", "plugin:window|set_size", { label: "main", width: 800, height: 550 });
  });

  test("a window with a label outside the set reaches the app's commands but no framework command", async () => {
    await callOk(app, "main", "plugin:webview|create_webview_window", {
      options: { label: "stray-window", title: "Stray", width: 400, height: 300, visible: false },
    });
    assert.equal(await callOk(app, "stray-window", "is_host_background"), false);
    for (const command of ["plugin:window|get_all_windows", "plugin:event|listen"]) {
      const answer = await app.call("stray-window", command, { event: "host-lifecycle-exit", handler: 1 });
      assert.match(String(answer.error), /not allowed for window `stray-window`/, command);
    }
    await callOk(app, "main", "plugin:window|close", { label: "stray-window" });
    await waitFor("the stray window to close", async () =>
      !(await callOk(app, "main", "plugin:window|get_all_windows")).includes("stray-window"));
  });

  test("a second window with a label in use is refused", async () => {
    const answer = await app.call("main", "plugin:webview|create_webview_window", { options: { label: "main" } });
    assert.match(String(answer.error), /already exists/);
  });

  test("the page cannot navigate the window away from the app's origin", async () => {
    const page = await app.page("main");
    for (const address of ["data:text/html,<p>elsewhere</p>", "https://example.invalid/", "file:///etc/hostname"]) {
      await page.evaluate((target) => setTimeout(() => (window.location.href = target), 0), address);
      await sleep(300);
      assert.match(page.url(), /^brenvoly:\/\/app\//, address);
    }
    assert.equal(await callOk(app, "main", "is_host_background"), false);
  });

  test("serves the page under a content security policy that refuses inline script", async () => {
    const page = await app.page("main");
    const outcome = await page.evaluate(() => {
      window.__inlineRan = false;
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.head.append(script);
      const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? "";
      return { inlineRan: window.__inlineRan, policy };
    });
    assert.equal(outcome.inlineRan, false);
    assert.match(outcome.policy, /script-src 'self';/);
  });

  test("closing the main window hides it and a second launch shows it again", async () => {
    await callOk(app, "main", "plugin:window|close", { label: "main" });
    await waitFor("the main window to hide", async () => (await isVisible(app, "main")) === false);

    assert.deepEqual(await launchAgain(desktop, profile), { code: 0, signal: null });
    await waitFor("the main window to show", () => isVisible(app, "main"));
    assert.equal(app.process.exitCode, null, "the first instance keeps running");
    const stages = (await profile.diagnostics()).map((record) => record.stage);
    assert.ok(stages.includes("host_lifecycle_close_to_background"));
    assert.ok(stages.includes("host_lifecycle_second_instance_redirected"));
  });
});

describe("a start after a crash", () => {
  let profile;
  let app;
  before(async () => {
    profile = await makeProfile();
    // What a crashed instance leaves behind: its socket, and its lock naming a dead process.
    const runtime = profile.env.XDG_RUNTIME_DIR;
    const dead = spawn("true");
    await once(dead, "exit");
    await writeFile(path.join(runtime, "com.halvorinex.remote.sock"), "");
    await writeFile(path.join(runtime, "com.halvorinex.remote.lock"), `${dead.pid}\nbrenvoly-remote\n${hostname()}\n`);
    app = await startApp(desktop, { profile });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  test("clears the stale socket and lock and takes later launches over", async () => {
    await callOk(app, "main", "plugin:window|hide", { label: "main" });
    assert.deepEqual(await launchAgain(desktop, profile), { code: 0, signal: null });
    await waitFor("the main window to show", () => isVisible(app, "main"));
  });
});

describe("the link opener", () => {
  let profile;
  let app;
  let openedLog;
  before(async () => {
    profile = await makeProfile();
    // The system's default handler, as the toolkit finds it on the PATH: it notes each address.
    const handlers = path.join(profile.env.HOME, "handlers");
    openedLog = path.join(profile.env.HOME, "opened.txt");
    await mkdir(handlers);
    await writeFile(path.join(handlers, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${openedLog}'\n`);
    await chmod(path.join(handlers, "xdg-open"), 0o755);
    app = await startApp(desktop, { profile, env: { PATH: `${handlers}:${process.env.PATH}` } });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  test("opens links meant for a new window in the system's handler and nothing else", async () => {
    const page = await app.page("main");
    const clicks = [
      // [address, target, modifiers]
      ["https://example.invalid/new-window", "_blank", {}],
      ["mailto:help@example.invalid", "", { ctrlKey: true }],
      ["https://example.invalid/shift", "", { shiftKey: true }],
      ["https://example.invalid/same-window", "", {}],
      ["https://example.invalid/with-alt", "_blank", { altKey: true }],
      ["file:///etc/hostname", "_blank", {}],
      ["https://example.invalid/middle-button", "_blank", { button: 1 }],
    ];
    await page.evaluate((cases) => {
      for (const [href, target, modifiers] of cases) {
        const anchor = document.createElement("a");
        anchor.href = href;
        anchor.target = target;
        anchor.textContent = href;
        document.body.append(anchor);
        anchor.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, ...modifiers }));
        anchor.remove();
      }
    }, clicks);
    const openedAddresses = async () => (await readFile(openedLog, "utf8").catch(() => "")).split("\n").filter(Boolean);
    await waitFor("the handler to be called three times", async () => (await openedAddresses()).length >= 3);
    // Time for a wrongly opened fourth address to show up.
    await sleep(500);
    assert.deepEqual((await openedAddresses()).sort(), [
      "https://example.invalid/new-window",
      "https://example.invalid/shift",
      "mailto:help@example.invalid",
    ]);
    assert.match(page.url(), /^brenvoly:\/\/app\//);
  });
});

describe("a background start", () => {
  let profile;
  let app;
  before(async () => {
    profile = await makeProfile();
    app = await startApp(desktop, { profile, args: ["--host-background"] });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
  });

  test("starts hidden with the tray icon present", async () => {
    assert.equal(await callOk(app, "main", "is_host_background"), true);
    await waitFor("the main window to be hidden", async () => (await isVisible(app, "main")) === false);
    const icon = await waitFor("the tray icon", async () => trayIconGeometry(await desktop.windowTree()));
    assert.ok(icon.width > 0 && icon.height > 0);
  });

  test("the tray's exit item ends the program with code 0 after the exit event reaches the page", async () => {
    const page = await app.page("main");
    const events = [];
    const exitSeen = page.waitForEvent("console", {
      predicate: (message) => message.text() === "HOST_LIFECYCLE_EXIT_SEEN",
    });
    await page.evaluate(() =>
      window.__BRENVOLY_INTERNALS__.listen("host-lifecycle-exit", () => console.log("HOST_LIFECYCLE_EXIT_SEEN")),
    );
    exitSeen.then(() => events.push("event"), () => {});
    app.exited.then(() => events.push("exit"));

    const icon = await waitFor("the tray icon", async () => trayIconGeometry(await desktop.windowTree()));
    const before = new Set(appWindows(await desktop.windowTree()).map((window) => window.id));
    await desktop.xdotool("mousemove", String(icon.x + icon.width / 2), String(icon.y + icon.height / 2), "click", "3");
    const menu = await waitFor("the tray menu", async () => {
      for (const window of appWindows(await desktop.windowTree())) {
        if (!before.has(window.id) && (await desktop.isViewable(window.id))) return window;
      }
      return undefined;
    });
    // Two items of equal height: the second is the exit item.
    await desktop.xdotool("mousemove", String(menu.x + menu.width / 2), String(menu.y + Math.round((menu.height * 3) / 4)), "click", "1");

    await exitSeen;
    assert.deepEqual(await app.exited, { code: 0, signal: null });
    assert.deepEqual(events, ["event", "exit"]);
    const stages = (await profile.diagnostics()).map((record) => record.stage);
    assert.ok(stages.includes("host_lifecycle_explicit_exit_requested"));
  });
});

describe("a request to end from outside", () => {
  for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
    test(`${signal} ends the program as the tray's exit does, with code 0 after the exit event reaches the page`, async () => {
      const profile = await makeProfile();
      const app = await startApp(desktop, { profile });
      try {
        const page = await app.page("main");
        const exitSeen = page.waitForEvent("console", {
          predicate: (message) => message.text() === "HOST_LIFECYCLE_EXIT_SEEN",
        });
        await page.evaluate(() =>
          window.__BRENVOLY_INTERNALS__.listen("host-lifecycle-exit", () => console.log("HOST_LIFECYCLE_EXIT_SEEN")),
        );
        app.process.kill(signal);
        await exitSeen;
        assert.deepEqual(await app.exited, { code: 0, signal: null });
        const exits = (await profile.diagnostics()).filter((record) => record.stage === "host_lifecycle_explicit_exit_requested");
        assert.deepEqual(exits.map((record) => record.details), [{ source: "termination_signal" }]);
      } finally {
        await app.stop();
        await profile.remove();
      }
    });
  }
});

describe("a desktop without a tray", () => {
  let bareDesktop;
  let profile;
  let app;
  before(async () => {
    bareDesktop = await startDesktop({ tray: false });
    profile = await makeProfile();
    app = await startApp(bareDesktop, { profile });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await bareDesktop?.stop();
  });

  test("closing the main window minimises it, and the log claims no tray", async () => {
    await app.page("main");
    await callOk(app, "main", "plugin:window|close", { label: "main" });
    await waitFor("the main window to minimise", () => callOk(app, "main", "plugin:window|is_minimized", { label: "main" }));
    assert.equal(await isVisible(app, "main"), true);
    const stages = (await profile.diagnostics()).map((record) => record.stage);
    assert.ok(stages.includes("host_lifecycle_tray_unavailable"), stages.join(" "));
    assert.ok(stages.includes("host_lifecycle_close_minimized_without_tray"), stages.join(" "));
    assert.ok(!stages.includes("host_lifecycle_tray_ready"));
    assert.ok(!stages.includes("host_lifecycle_close_to_background"));
  });
});

describe("a desktop with a window manager", () => {
  let managedDesktop;
  let profile;
  let app;
  before(async () => {
    managedDesktop = await startDesktop({ tray: false, windowManager: true });
    profile = await makeProfile();
    app = await startApp(managedDesktop, { profile });
  });
  after(async () => {
    await app?.stop();
    await profile?.remove();
    await managedDesktop?.stop();
  });

  // The one X window titled so, and whether it is kept above the others.
  const mainWindowState = async () => {
    const ids = await managedDesktop.windowsTitled("Brenvoly Remote");
    if (ids.length !== 1) return undefined;
    const state = await managedDesktop.xprop("-id", ids[0], "_NET_WM_STATE").catch(() => undefined);
    return state === undefined ? undefined : { id: ids[0], above: state.includes("_NET_WM_STATE_ABOVE") };
  };

  // Re-made while shown, it would be a new X window: a flicker, and a stale id for whoever holds
  // the old one. Qt itself makes a new one when it next shows a window whose hint changed.
  test("a window put on top and back keeps its X window, and the manager keeps it above meanwhile", async () => {
    await app.page("main");
    const initial = await waitFor("the main window", mainWindowState);
    assert.equal(initial.above, false);
    const setOnTop = (alwaysOnTop) => callOk(app, "main", "plugin:window|set_always_on_top", { label: "main", alwaysOnTop });
    const hideAndShow = async () => {
      await callOk(app, "main", "plugin:window|hide", { label: "main" });
      await callOk(app, "main", "plugin:window|show", { label: "main" });
    };
    const steps = [
      { step: "put on top", change: () => setOnTop(true), above: true, sameWindow: true },
      { step: "hidden and shown again", change: hideAndShow, above: true, sameWindow: false },
      { step: "taken off the top", change: () => setOnTop(false), above: false, sameWindow: true },
    ];
    let { id } = initial;
    for (const { step, change, above, sameWindow } of steps) {
      await change();
      const now = await waitFor(`the window ${step}`, async () => {
        const state = await mainWindowState();
        return state?.above === above ? state : undefined;
      });
      if (sameWindow) assert.equal(now.id, id, `the window ${step} is another X window`);
      ({ id } = now);
    }
  });
});

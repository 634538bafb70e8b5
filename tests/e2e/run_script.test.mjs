// The README's run command as a new user meets it: scripts/run itself, with a HOME nothing was
// ever written to, no settings of its own, and the session bus (with an unlocked keyring) where a
// desktop session keeps it, in the runtime folder, without DBUS_SESSION_BUS_ADDRESS naming it.
// The script takes the fixed ports 8443 and 8444 for its stand-in, so it runs in a network
// namespace of its own, and on a temporary profile instead of the repository's.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { once } from "node:events";
import { chmod, chown, mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from "node:fs/promises";
import { homedir, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";
import { startKeyring } from "./account_world.mjs";
import { attachApp, startDesktop, startProcess, stopProcess, waitFor } from "./harness.mjs";
import { createLoneNamespace } from "./network_namespaces.mjs";

const run = promisify(execFile);
const repositoryRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const demo = { email: "demo@example.com", password: "Demo-Passw0rd!" };

const skip = process.getuid() !== 0 && "making a network namespace needs root";

// Whether a process with this id still runs.
function isRunning(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// The id of the child of `pid` that runs the program `name`.
async function childNamed(pid, name) {
  const children = (await readFile(`/proc/${pid}/task/${pid}/children`, "utf8")).split(" ").filter(Boolean);
  for (const child of children) {
    if ((await readFile(`/proc/${child}/comm`, "utf8").catch(() => "")).trim() === name) return Number(child);
  }
  throw new Error(`process ${pid} runs no ${name}`);
}

// A new user's desktop session in a network namespace of its own, and scripts/run started there.
async function freshAccount() {
  const desktop = await startDesktop();
  const namespace = await createLoneNamespace();
  const scratch = await mkdtemp(path.join(tmpdir(), "brenvoly-run-"));
  const home = path.join(scratch, "home");
  const runtime = path.join(scratch, "runtime");
  await mkdir(home);
  await mkdir(runtime, { mode: 0o700 });
  // The keyring's own files stay out of the HOME under test, as a desktop's would be its user's.
  const keyring = await startKeyring({ env: { HOME: path.join(scratch, "keyring"), XDG_RUNTIME_DIR: runtime } });
  let script;
  let app;

  const account = {
    namespace,
    scratch,
    home,
    profile: path.join(scratch, "profile"),
    get app() {
      return app;
    },
    // Starts scripts/run from a folder outside the repository.
    async startScript() {
      const port = await namespace.debuggingPort();
      const [command, args] = namespace.wrap(path.join(repositoryRoot, "scripts/run"), []);
      return startProcess(command, args, {
        cwd: scratch,
        stdio: ["ignore", "pipe", "pipe"],
        env: {
          PATH: process.env.PATH,
          LANG: "C.UTF-8",
          HOME: home,
          DISPLAY: desktop.display,
          XDG_RUNTIME_DIR: runtime,
          BRENVOLY_DEV_PROFILE: account.profile,
          QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
          // Should the script have to build, the developer's tool caches serve it; the HOME under
          // test is the app's.
          CCACHE_DIR: process.env.CCACHE_DIR ?? path.join(homedir(), ".cache/ccache"),
          npm_config_cache: process.env.npm_config_cache ?? path.join(homedir(), ".npm"),
        },
      });
    },
    // Runs scripts/run; answers the app's main page.
    async runScript() {
      script = await account.startScript();
      app = await attachApp(script, namespace.reach(await namespace.debuggingPort()));
      return app.page("main");
    },
    // Ends the app as its user would end the program, and waits for the script to end.
    async exitApp() {
      process.kill(await childNamed(script.pid, "brenvoly-remote"), "SIGTERM");
      return script.exited;
    },
    // The refresh tokens the session's keyring holds under this service name.
    async keyringItems(service) {
      const { stdout, stderr } = await run("secret-tool", ["search", "--all", "service", service, "key", "refresh-token"], {
        env: { PATH: process.env.PATH, ...keyring.appEnv },
      });
      return `${stdout}${stderr}`;
    },
    async stop() {
      await app?.stop();
      await keyring.stop();
      await namespace.remove();
      await desktop.stop();
      await rm(scratch, { recursive: true, force: true });
    },
  };
  return account;
}

// The shell after a sign-in or sign-up; a refusal fails at once, with what the app said.
// The signed-in screen, not an error nor device recovery.
async function expectShell(account, page) {
  await page.waitForSelector(".desktop-shell, .device-setup-panel, .auth-error.visible");
  if (!(await page.isVisible(".desktop-shell"))) {
    assert.fail(`the screen says "${await page.textContent("main")}"; the script's output:\n${account.app.output()}`);
  }
}

async function signIn(account, page, { email, password }) {
  await page.fill("#brenvoly-login-email", email);
  await page.fill("#brenvoly-login-password", password);
  await page.click(".auth-submit");
  await expectShell(account, page);
}

describe("scripts/run on a fresh account", { skip }, () => {
  let account;
  let page;

  before(async () => {
    account = await freshAccount();
    page = await account.runScript();
  });
  after(() => account?.stop());

  test("the sign-in screen shows, and the demo account signs in to a registered device", async () => {
    await page.waitForSelector("#brenvoly-login-email");
    assert.equal(await page.textContent(".auth-panel h1"), "Sign in to this device");
    await signIn(account, page, demo);
    assert.equal(await page.textContent(".account-copy strong"), demo.email);
    await waitFor("the device ID", async () => /^\d{3} \d{3} \d{3}$/.test(await page.textContent(".credential-item strong")));
  });

  test("a new account signs up and in", async () => {
    await page.click(".sidebar-logout");
    await page.waitForSelector("#brenvoly-login-email");
    await page.click(".auth-mode-link");
    await page.fill("#brenvoly-signup-first-name", "Nora");
    await page.fill("#brenvoly-signup-last-name", "Lund");
    await page.fill("#brenvoly-signup-email", "nora.lund@example.com");
    await page.fill("#brenvoly-signup-password", "Str0ng-Passw0rd!");
    await page.click(".auth-submit");
    await expectShell(account, page);
    assert.equal(await page.textContent(".account-copy strong"), "nora.lund@example.com");
  });

  test("the sign-in is saved in the session's keyring under the development name only", async () => {
    assert.match(await account.keyringItems("com.halvorinex.remote.dev"), /label = Brenvoly Remote: refresh-token/);
    assert.doesNotMatch(await account.keyringItems("com.halvorinex.remote"), /label = /);
  });

  test("the app's exit stops the stand-in the script started, and only the profile was written", async () => {
    const started = account.app.output().match(/service stand-in started \(PID (\d+);/);
    assert.ok(started, account.app.output());
    const servicePid = Number(started[1]);
    assert.equal(isRunning(servicePid), true);

    await account.exitApp();
    assert.equal(isRunning(servicePid), false, "the stand-in outlived the app");
    assert.deepEqual(await readdir(account.home, { recursive: true }), []);
    assert.ok((await stat(path.join(account.profile, "devservice/authority/ca.cert.pem"))).isFile());
    assert.doesNotMatch(account.app.output(), /TLS verification/);
  });
});

// A stand-in the developer started before, with its data (and authority) in a folder of its own.
describe("scripts/run beside a stand-in that already runs", { skip }, () => {
  let account;
  let service;
  let page;

  before(async () => {
    account = await freshAccount();
    const [command, args] = account.namespace.wrap(process.execPath, [
      path.join(repositoryRoot, "devservice/dist/src/main.js"), "--seed", "--data-dir", path.join(account.scratch, "service"),
    ]);
    service = startProcess(command, args, { stdio: ["ignore", "pipe", "ignore"] });
    let said = "";
    service.stdout.on("data", (chunk) => (said += chunk));
    await waitFor("the stand-in to listen", () => said.startsWith("LISTENING "));
    page = await account.runScript();
  });
  after(async () => {
    if (service) await stopProcess(service);
    await account?.stop();
  });

  test("the app trusts that stand-in's authority, signs in, and leaves the stand-in running", async () => {
    await page.waitForSelector("#brenvoly-login-email");
    await signIn(account, page, demo);
    assert.match(account.app.output(), /service stand-in already running/);

    await account.exitApp();
    assert.equal(service.exitCode, null, "the script stopped a stand-in it did not start");
    await assert.rejects(stat(path.join(account.profile, "devservice")), { code: "ENOENT" });
  });
});

// Waits for a run of scripts/run that should end by itself; `whileRunning` may throw to cut the
// wait short. Answers its exit code and everything it wrote.
async function runToItsEnd(script, whileRunning = async () => {}) {
  let said = "";
  script.stdout.on("data", (chunk) => (said += chunk));
  script.stderr.on("data", (chunk) => (said += chunk));
  const closed = once(script, "close");
  await waitFor("scripts/run to end", async () => {
    if (script.exitCode !== null) return true;
    await whileRunning();
    return false;
  });
  await closed;
  return { code: script.exitCode, said };
}

// Anyone can answer on the admin port; this one names whatever certificate authority it is given.
const namingStandIn = `require("node:http")
  .createServer((request, reply) => reply.end(JSON.stringify({ ok: true, caFile: process.argv[1] })))
  .listen(8444, "127.0.0.1", () => console.log("LISTENING"));`;

describe("scripts/run beside a stand-in whose authority others could have written", { skip }, () => {
  let account;
  let nobody;

  before(async () => {
    account = await freshAccount();
    const ids = async (flag) => Number((await run("id", [flag, "nobody"])).stdout);
    nobody = { uid: await ids("-u"), gid: await ids("-g") };
  });
  after(() => account?.stop());

  const untrusted = [
    {
      what: "another user's file",
      spoil: (file) => chown(file, nobody.uid, nobody.gid),
      reason: (file) => `${file} belongs to user ID ${nobody.uid}, not to this user (${process.getuid()})`,
    },
    {
      what: "a file others may write",
      spoil: (file) => chmod(file, 0o646),
      reason: (file) => `${file} may be written by its group or by others (mode 646)`,
    },
    {
      what: "a file in a folder others may write",
      spoil: (file) => chmod(path.dirname(file), 0o777),
      reason: (file) => `${path.dirname(file)} may be written by its group or by others (mode 777)`,
    },
  ];
  for (const [index, { what, spoil, reason }] of untrusted.entries()) {
    test(`a stand-in naming ${what} is refused before the app starts`, async () => {
      const folder = path.join(account.scratch, `authority-${index}`);
      await mkdir(folder, { mode: 0o755 });
      const caFile = path.join(folder, "ca.cert.pem");
      await writeFile(caFile, "-----BEGIN CERTIFICATE-----\n", { mode: 0o644 });
      await spoil(caFile);
      const [command, args] = account.namespace.wrap(process.execPath, ["-e", namingStandIn, caFile]);
      const standIn = startProcess(command, args, { stdio: ["ignore", "pipe", "inherit"] });
      let script;
      try {
        await once(standIn.stdout, "data");
        script = await account.startScript();
        const { code, said } = await runToItsEnd(script, async () => {
          if (await childNamed(script.pid, "brenvoly-remote").catch(() => undefined)) assert.fail("the script started the app");
        });
        assert.equal(code, 1, said);
        assert.ok(said.includes(`refused the certificate authority ${caFile} that the service stand-in at http://127.0.0.1:8444/health names`), said);
        assert.ok(said.includes(reason(caFile)), said);
        assert.match(said, /Only a stand-in of this user is trusted/);
      } finally {
        if (script) await stopProcess(script);
        await stopProcess(standIn);
      }
    });
  }
});

// A second run on a profile whose app still runs, after the stand-in that app used went away.
describe("scripts/run while the app already runs", { skip }, () => {
  let account;
  let page;
  let secondRun;
  let keptStandIn;

  before(async () => {
    account = await freshAccount();
    page = await account.runScript();
  });
  after(async () => {
    // What the second run left behind runs in its process group.
    try {
      if (secondRun) process.kill(-secondRun.pid, "SIGTERM");
    } catch {
      // Already gone.
    }
    await account?.stop();
  });

  test("says so, and leaves the stand-in it started to the running app, which signs in through it", async () => {
    await page.waitForSelector("#brenvoly-login-email");
    const firstStandIn = Number(account.app.output().match(/service stand-in started \(PID (\d+);/)?.[1]);
    assert.ok(firstStandIn, account.app.output());
    process.kill(firstStandIn, "SIGTERM");
    await waitFor("the first stand-in to stop", () => !isRunning(firstStandIn));

    secondRun = await account.startScript();
    const { code, said } = await runToItsEnd(secondRun);
    assert.equal(code, 0, said);
    assert.match(said, /Brenvoly Remote already runs on this profile; this launch was handed over to it/);
    const kept = said.match(/the service stand-in this run started keeps running for it \(PID (\d+)\); stop it with: kill (\d+)/);
    assert.ok(kept, said);
    assert.equal(kept[1], kept[2]);
    keptStandIn = Number(kept[1]);
    assert.equal(isRunning(keptStandIn), true, "the second run stopped its stand-in");

    await signIn(account, page, demo);
    assert.equal(await page.textContent(".account-copy strong"), demo.email);
  });

  test("with a stand-in up, a further run says so too and leaves that stand-in alone", async () => {
    assert.ok(keptStandIn, "the previous case left no stand-in");
    const { code, said } = await runToItsEnd(await account.startScript());
    assert.equal(code, 0, said);
    assert.match(said, /service stand-in already running/);
    assert.match(said, /Brenvoly Remote already runs on this profile; this launch was handed over to it/);
    assert.doesNotMatch(said, /keeps running for it/);
    assert.equal(isRunning(keptStandIn), true);
  });
});

// Deleting the profile folder starts afresh: the keyring items of the profile that was deleted
// stay in the session's keyring, but the new profile never reads them.
describe("scripts/run after its profile folder was deleted", { skip }, () => {
  let account;

  before(async () => {
    account = await freshAccount();
  });
  after(() => account?.stop());

  test("the demo account signs in again as a new device, not through device recovery", async () => {
    let page = await account.runScript();
    await page.waitForSelector("#brenvoly-login-email");
    await signIn(account, page, demo);
    await account.exitApp();
    await account.app.stop();
    await rm(account.profile, { recursive: true });

    page = await account.runScript();
    await page.waitForSelector("#brenvoly-login-email");
    await signIn(account, page, demo);
    assert.equal(await page.textContent(".account-copy strong"), demo.email);
    await waitFor("the device ID", async () => /^\d{3} \d{3} \d{3}$/.test(await page.textContent(".credential-item strong")));
  });
});

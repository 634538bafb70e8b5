// The service stand-in in strict mode, on a port of its own that the app is pointed at through
// its environment, and a private keyring for the app's credentials.

import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { makeProfile, startDesktop, startProcess, stopProcess, waitFor } from "./harness.mjs";

const repositoryRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

function firstLine(stream) {
  return new Promise((resolve, reject) => {
    let text = "";
    stream.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.slice(0, text.indexOf("\n")));
    });
    stream.on("end", () => reject(new Error(`the stand-in said: ${text}`)));
  });
}

export async function startService(dataDir) {
  const service = startProcess(
    "node",
    [path.join(repositoryRoot, "devservice/dist/src/main.js"), "--port", "0", "--admin-port", "0", "--strict",
      "--data-dir", dataDir],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const line = await firstLine(service.stdout);
  if (!line.startsWith("LISTENING ")) throw new Error(`the stand-in said: ${line}`);
  const { port, adminPort, caFile } = JSON.parse(line.slice("LISTENING ".length));
  const admin = async (method, route, body) => {
    const reply = await fetch(`http://127.0.0.1:${adminPort}${route}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!reply.ok) throw new Error(`admin ${method} ${route}: ${reply.status}`);
    const text = await reply.text();
    return text ? JSON.parse(text) : null;
  };
  return {
    port,
    // The app's environment additions that point its service clients and signalling here.
    appEnv: { BRENVOLY_SERVICE_ORIGIN: `https://127.0.0.1:${port}`, BRENVOLY_SERVICE_CA_FILE: caFile },
    addFault: (fault) => admin("POST", "/faults", fault),
    clearFaults: () => admin("DELETE", "/faults"),
    // The requests the stand-in saw: {method, path, status, error_code}, oldest first.
    requests: () => admin("GET", "/requests"),
    forgetRequests: () => admin("DELETE", "/requests"),
    // Closes one side's signalling socket as the service would: {session_id, role, code, reason}.
    closeSignaling: (socket) => admin("POST", "/signaling/close", socket),
    stop: () => stopProcess(service),
  };
}

// A private session bus with an unlocked keyring, for one profile.
export async function startKeyring(profile) {
  // A socket in the file system: an abstract one would be out of reach from another network namespace.
  const address = `unix:path=${path.join(profile.env.XDG_RUNTIME_DIR, "bus")}`;
  const bus = startProcess("dbus-daemon", ["--session", "--nofork", "--print-address=1", `--address=${address}`], {
    stdio: ["ignore", "pipe", "ignore"],
    env: { PATH: process.env.PATH, ...profile.env },
  });
  await firstLine(bus.stdout);
  const env = { PATH: process.env.PATH, ...profile.env, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = startProcess("gnome-keyring-daemon", ["--unlock", "--components=secrets", "--foreground"], {
    stdio: ["pipe", "ignore", "ignore"],
    env,
  });
  keyring.stdin.end("e2e-keyring-pass");
  await waitFor("the keyring on the bus", async () => {
    const { execFile } = await import("node:child_process");
    return new Promise((resolve) =>
      execFile("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"], { env }, (error, stdout) =>
        resolve(!error && stdout.includes("boolean true"))),
    );
  });
  return {
    appEnv: { DBUS_SESSION_BUS_ADDRESS: address },
    async stop() {
      await stopProcess(keyring);
      await stopProcess(bus);
    },
  };
}

// A desktop, the stand-in and one profile with its keyring: what one app needs to sign up and
// sign in. `env` is the app's environment for both; `stop` ends them all.
export async function startAccountDesktop() {
  const desktop = await startDesktop();
  const serviceData = await mkdtemp(path.join(tmpdir(), "brenvoly-service-"));
  const service = await startService(serviceData);
  const profile = await makeProfile();
  const keyring = await startKeyring(profile);
  return {
    desktop,
    profile,
    env: { ...service.appEnv, ...keyring.appEnv },
    async stop() {
      await keyring.stop();
      await service.stop();
      await profile.remove();
      await desktop.stop();
      await rm(serviceData, { recursive: true, force: true });
    },
  };
}

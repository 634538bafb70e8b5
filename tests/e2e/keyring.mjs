// A private session bus with an unlocked keyring for one profile, so that the app can keep its
// sign-in in the system keyring as it does on a desktop.

import { spawn } from "node:child_process";
import { once } from "node:events";

function stopGroup(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  try {
    process.kill(-child.pid, "SIGTERM");
  } catch {
    return Promise.resolve();
  }
  return once(child, "exit");
}

export async function startKeyring(profile) {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--nopidfile", "--print-address=1"], {
    detached: true,
    stdio: ["ignore", "pipe", "ignore"],
    env: { PATH: process.env.PATH, ...profile.env },
  });
  let printed = "";
  const address = await new Promise((resolve, reject) => {
    bus.once("exit", () => reject(new Error("dbus-daemon exited at start")));
    bus.stdout.on("data", (chunk) => {
      printed += chunk;
      if (printed.includes("\n")) resolve(printed.trim());
    });
  });
  const env = { PATH: process.env.PATH, ...profile.env, DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    detached: true,
    stdio: ["pipe", "ignore", "ignore"],
    env,
  });
  // A non-empty password: an empty one makes no login collection.
  keyring.stdin.end("e2e-keyring");
  await waitForName(env, "org.freedesktop.secrets");
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    async stop() {
      await stopGroup(keyring);
      await stopGroup(bus);
    },
  };
}

async function waitForName(env, name) {
  for (let attempt = 0; attempt < 100; attempt += 1) {
    const probe = spawn("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", `string:${name}`], {
      stdio: ["ignore", "pipe", "ignore"],
      env,
    });
    let reply = "";
    probe.stdout.on("data", (chunk) => (reply += chunk));
    await once(probe, "exit");
    if (reply.includes("boolean true")) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`${name} did not appear on the private bus`);
}

// The service stand-in in strict mode, reached by the app through a local CONNECT proxy (the
// dev build's service origin is fixed), and a private keyring for the app's credentials.

import { once } from "node:events";
import { createConnection, createServer } from "node:net";
import { homedir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startProcess, stopProcess, waitFor } from "./harness.mjs";

const repositoryRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
// Where the dev build looks for the stand-in's certificate authority.
const BUILD_CA_DIR = path.join(homedir(), ".local/state/brenvoly-devservice");
const BUILD_SERVICE_AUTHORITY = "127.0.0.1:8443";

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

// Joins a client to the stand-in's port, after `greeting` is sent back to the client.
function joinToService(client, servicePort, greeting) {
  const upstream = createConnection({ host: "127.0.0.1", port: servicePort }, () => {
    if (greeting) client.write(greeting);
    upstream.pipe(client);
    client.pipe(upstream);
  });
  const close = () => {
    client.destroy();
    upstream.destroy();
  };
  upstream.on("error", close);
  client.on("error", close);
}

// Tunnels the build's service address to the stand-in's port and refuses everything else.
async function startTunnel(servicePort) {
  const server = createServer((client) => {
    client.once("data", (head) => {
      const request = head.toString("latin1");
      const target = request.match(/^CONNECT (\S+) HTTP\/1\.[01]\r\n/)?.[1];
      if (target !== BUILD_SERVICE_AUTHORITY) {
        client.end("HTTP/1.1 403 Forbidden\r\n\r\n");
        return;
      }
      joinToService(client, servicePort, "HTTP/1.1 200 Connection Established\r\n\r\n");
    });
  });
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  return server;
}

// The signalling WebSocket ignores the proxy and dials the build's service address itself, so
// that address forwards to the stand-in too. Another run may hold it for a while: wait for it.
async function startDirectForward(servicePort) {
  const [host, port] = BUILD_SERVICE_AUTHORITY.split(":");
  const deadline = Date.now() + 120000;
  for (;;) {
    const server = createServer((client) => joinToService(client, servicePort, null));
    try {
      server.listen(Number(port), host);
      await once(server, "listening");
      return server;
    } catch (error) {
      if (error.code !== "EADDRINUSE" || Date.now() > deadline) throw error;
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }
}

export async function startService(dataDir) {
  const service = startProcess(
    "node",
    [path.join(repositoryRoot, "devservice/dist/src/main.js"), "--port", "0", "--admin-port", "0", "--strict",
      "--data-dir", dataDir, "--ca-dir", BUILD_CA_DIR],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const line = await firstLine(service.stdout);
  if (!line.startsWith("LISTENING ")) throw new Error(`the stand-in said: ${line}`);
  const { port, adminPort } = JSON.parse(line.slice("LISTENING ".length));
  const tunnel = await startTunnel(port);
  const direct = await startDirectForward(port);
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
    // The app's environment additions that route its service calls to this stand-in.
    appEnv: { HTTPS_PROXY: `http://127.0.0.1:${tunnel.address().port}` },
    addFault: (fault) => admin("POST", "/faults", fault),
    clearFaults: () => admin("DELETE", "/faults"),
    // The requests the stand-in saw: {method, path, status, error_code}, oldest first.
    requests: () => admin("GET", "/requests"),
    forgetRequests: () => admin("DELETE", "/requests"),
    async stop() {
      tunnel.close();
      direct.close();
      await stopProcess(service);
    },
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

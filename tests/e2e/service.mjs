// The service stand-in for app tests: its own instance in strict mode on free ports, reached
// by the app at its built-in origin through a CONNECT tunnel, so that test runs never share
// the fixed development port.

import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtemp, rm } from "node:fs/promises";
import { createServer, connect } from "node:net";
import { homedir, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repositoryRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const serviceMain = path.join(repositoryRoot, "devservice/dist/src/main.js");
// The development build trusts the authority made here.
const sharedAuthorityDir = path.join(homedir(), ".local/state/brenvoly-devservice");

export const demoAccount = { email: "demo@example.com", password: "Demo-Passw0rd!" };

function startTunnel(targetPort) {
  const server = createServer((client) => {
    client.once("data", (head) => {
      const request = head.toString("latin1");
      if (!/^CONNECT 127\.0\.0\.1:8443 HTTP\/1\.[01]\r\n/.test(request)) {
        client.end("HTTP/1.1 403 Forbidden\r\n\r\n");
        return;
      }
      const upstream = connect(targetPort, "127.0.0.1", () => {
        client.write("HTTP/1.1 200 Connection Established\r\n\r\n");
        upstream.pipe(client);
        client.pipe(upstream);
      });
      const close = () => {
        client.destroy();
        upstream.destroy();
      };
      upstream.on("error", close);
      client.on("error", close);
    });
  });
  server.listen(0, "127.0.0.1");
  return once(server, "listening").then(() => server);
}

export async function startService() {
  const dataDir = await mkdtemp(path.join(tmpdir(), "brenvoly-service-"));
  const child = spawn(
    process.execPath,
    [serviceMain, "--strict", "--seed", "--port", "0", "--admin-port", "0", "--data-dir", dataDir, "--ca-dir", sharedAuthorityDir],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  const listening = await new Promise((resolve, reject) => {
    child.once("exit", (code) => reject(new Error(`devservice exited with ${code}`)));
    child.stdout.on("data", () => {
      const line = output.split("\n").find((entry) => entry.startsWith("LISTENING "));
      if (line) resolve(JSON.parse(line.slice("LISTENING ".length)));
    });
  });
  const tunnel = await startTunnel(listening.port);
  const admin = async (method, adminPath, body) => {
    const reply = await fetch(`http://127.0.0.1:${listening.adminPort}${adminPath}`, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return reply.headers.get("content-type")?.includes("json") ? reply.json() : reply.text();
  };
  return {
    // Environment for the app: its calls to the built-in origin reach this instance.
    appEnv: { HTTPS_PROXY: `http://127.0.0.1:${tunnel.address().port}` },
    admin,
    async stop() {
      tunnel.close();
      child.kill("SIGTERM");
      await once(child, "exit").catch(() => undefined);
      await rm(dataDir, { recursive: true, force: true });
    },
  };
}

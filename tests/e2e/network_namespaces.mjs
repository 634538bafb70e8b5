// Two network namespaces joined by a veth pair, each with a default route to the other: WebRTC
// then gathers real host candidates, and what it sends stays between the two namespaces. The
// test process stays where it is and reaches ports inside a namespace through forwards over
// Unix sockets (see forward.mjs), so it uses loopback only.

import { execFile } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { forward } from "./forward.mjs";
import { startProcess, stopProcess } from "./harness.mjs";

const run = promisify(execFile);
const forwarder = path.join(path.dirname(fileURLToPath(import.meta.url)), "forward.mjs");
const ip = (...args) => run("ip", args);

// The pair's addresses: a /30 of the private range, one end each.
const SUBNET = "10.231.0";

function readyLine(child) {
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("READY\n")) resolve();
    });
    child.once("exit", (code) => reject(new Error(`a forward ended at start (${code})`)));
  });
}

// Starts a forward from `listen` to `connect` in a process of its own, inside namespace `name`
// when one is given.
async function startForward(listen, connect, cleanups, name) {
  const [command, args] = name
    ? ["ip", ["netns", "exec", name, process.execPath, forwarder, listen, connect]]
    : [process.execPath, [forwarder, listen, connect]];
  const child = startProcess(command, args, { stdio: ["ignore", "pipe", "inherit"] });
  cleanups.push(() => stopProcess(child));
  await readyLine(child);
}

// What every namespace offers the test: running a command inside, and reaching its loopback.
function reachableNamespace(name, sockets, cleanups) {
  let forwards = 0;
  return {
    name,
    // A command line that runs `command` inside the namespace.
    wrap: (command, args) => ["ip", ["netns", "exec", name, command, ...args]],
    // The namespace's own loopback is private to it, so fixed ports are free there.
    debuggingPort: async () => 9222,
    // An http URL on this side's loopback that reaches `port` on the namespace's loopback.
    async reach(port) {
      const socket = path.join(sockets, `${name}-${port}-${forwards++}.sock`);
      await startForward(`unix:${socket}`, `tcp:127.0.0.1:${port}`, cleanups, name);
      const server = await forward("tcp:127.0.0.1:0", `unix:${socket}`);
      cleanups.push(() => server.close());
      return `http://127.0.0.1:${server.address().port}`;
    },
  };
}

function namespace(name, device, address, peerAddress, sockets, cleanups) {
  const inside = (...args) => run("ip", ["netns", "exec", name, ...args]);
  return {
    ...reachableNamespace(name, sockets, cleanups),
    address,
    // Makes `127.0.0.1:insidePort` inside the namespace reach `127.0.0.1:outsidePort` here. The
    // apps' service calls take this way, so both ends are processes of their own: a test process
    // that a busy machine leaves waiting for the processor does not hold those calls up.
    async bringIn(insidePort, outsidePort) {
      const socket = path.join(sockets, `${name}-in-${insidePort}.sock`);
      await startForward(`unix:${socket}`, `tcp:127.0.0.1:${outsidePort}`, cleanups);
      await startForward(`tcp:127.0.0.1:${insidePort}`, `unix:${socket}`, cleanups, name);
    },
    // Cuts the link to the peer (no packet passes) until `restore`.
    cut: () => inside("ip", "link", "set", device, "down"),
    async restore() {
      await inside("ip", "link", "set", device, "up");
      // Taking the link down removed the route through it.
      await inside("ip", "route", "replace", "default", "via", peerAddress, "dev", device);
    },
    setUp: async () => {
      await inside("ip", "link", "set", "lo", "up");
      await inside("ip", "address", "add", `${address}/30`, "dev", device);
      await inside("ip", "link", "set", device, "up");
      await inside("ip", "route", "add", "default", "via", peerAddress, "dev", device);
    },
  };
}

// Creates the pair; `remove` deletes both namespaces (and with them the veth pair).
export async function createNamespacePair() {
  const tag = `brv${process.pid}`;
  const sockets = await mkdtemp(path.join(tmpdir(), "brenvoly-netns-"));
  const cleanups = [];
  const hostName = `${tag}h`;
  const controllerName = `${tag}c`;
  await ip("netns", "add", hostName);
  await ip("netns", "add", controllerName);
  const host = namespace(hostName, "veth-host", `${SUBNET}.1`, `${SUBNET}.2`, sockets, cleanups);
  const controller = namespace(controllerName, "veth-ctl", `${SUBNET}.2`, `${SUBNET}.1`, sockets, cleanups);
  try {
    await ip("link", "add", "veth-host", "netns", hostName, "type", "veth", "peer", "name", "veth-ctl", "netns", controllerName);
    await host.setUp();
    await controller.setUp();
  } catch (error) {
    await ip("netns", "del", hostName).catch(() => {});
    await ip("netns", "del", controllerName).catch(() => {});
    throw error;
  }
  return {
    host,
    controller,
    async remove() {
      for (const cleanup of cleanups.reverse()) await cleanup();
      await ip("netns", "del", hostName).catch(() => {});
      await ip("netns", "del", controllerName).catch(() => {});
      await rm(sockets, { recursive: true, force: true });
    },
  };
}

// One namespace with nothing but its own loopback: a program that takes fixed ports there
// clashes with nothing on the machine. `remove` deletes it.
export async function createLoneNamespace() {
  const name = `brv${process.pid}l`;
  const sockets = await mkdtemp(path.join(tmpdir(), "brenvoly-netns-"));
  const cleanups = [];
  await ip("netns", "add", name);
  try {
    await ip("netns", "exec", name, "ip", "link", "set", "lo", "up");
  } catch (error) {
    await ip("netns", "del", name).catch(() => {});
    throw error;
  }
  return {
    ...reachableNamespace(name, sockets, cleanups),
    async remove() {
      for (const cleanup of cleanups.reverse()) await cleanup();
      await ip("netns", "del", name).catch(() => {});
      await rm(sockets, { recursive: true, force: true });
    },
  };
}

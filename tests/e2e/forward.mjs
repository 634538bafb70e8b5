// Joins a listening end to a connecting end, each "tcp:HOST:PORT" or "unix:PATH". Run inside a
// network namespace (`ip netns exec NS node forward.mjs LISTEN CONNECT`), it carries a port
// across namespaces over a Unix socket, which belongs to no network namespace.

import { once } from "node:events";
import { createConnection, createServer } from "node:net";
import { fileURLToPath } from "node:url";

function endpoint(spec) {
  const [kind, ...rest] = spec.split(":");
  if (kind === "unix") return { path: rest.join(":") };
  const port = Number(rest.at(-1));
  if (kind === "tcp" && rest.length === 2 && Number.isInteger(port)) return { host: rest[0], port };
  throw new Error(`not an endpoint: ${spec}`);
}

// Resolves to the listening server once it listens.
export async function forward(listenSpec, connectSpec) {
  const target = endpoint(connectSpec);
  const server = createServer((client) => {
    const upstream = createConnection(target);
    const close = () => {
      client.destroy();
      upstream.destroy();
    };
    upstream.on("error", close);
    client.on("error", close);
    upstream.on("close", close);
    client.on("close", close);
    client.pipe(upstream);
    upstream.pipe(client);
  });
  server.listen(endpoint(listenSpec));
  await once(server, "listening");
  return server;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  await forward(process.argv[2], process.argv[3]);
  process.stdout.write("READY\n");
}

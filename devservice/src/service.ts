import { readFileSync } from 'node:fs';
import type { IncomingMessage, Server } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import type { AddressInfo } from 'node:net';
import type { Duplex } from 'node:stream';
import { setTimeout as sleep } from 'node:timers/promises';
import { FaultTable, RequestLog } from './admin/faults.js';
import { createAdminServer } from './admin/server.js';
import { accountRoutes, createAccount } from './api/account.js';
import { deviceRoutes } from './api/devices.js';
import { applyExpiry } from './api/lifecycle.js';
import { passcodeRoutes } from './api/passcodes.js';
import { recoveryRoutes } from './api/recovery.js';
import { requestRoutes } from './api/requests.js';
import { SIGNALING_PATH, sessionRoutes } from './api/sessions.js';
import { ensureAuthority, issueServerCertificate } from './certificates.js';
import { Clock } from './clock.js';
import { Core, type IceServer } from './core.js';
import { apiRequestHandler } from './http/api-server.js';
import { POLICY } from './policy.js';
import { splitUrl } from './http/wire-rules.js';
import { SignalingRelay } from './signaling/relay.js';
import { loadState, StateStore } from './store.js';

export interface ServiceOptions {
  host: string;
  port: number;
  adminPort: number;
  dataDir: string;
  caDir: string;
  strict: boolean;
  seed: boolean;
  iceServers: IceServer[];
  // sign-in attempts one account may make in a minute
  signInAttempts: number;
  signalingPeerTimeoutMs: number;
}

export interface RunningService {
  port: number;
  adminPort: number;
  caFile: string;
  close(): Promise<void>;
}

export const DEMO_ACCOUNT = {
  email: 'demo@example.com',
  password: 'Demo-Passw0rd!',
  firstName: 'Demo',
  lastName: 'User',
};

const ROUTES = [...accountRoutes, ...deviceRoutes, ...passcodeRoutes, ...requestRoutes, ...sessionRoutes, ...recoveryRoutes];

function listen(server: Server, port: number, host: string): Promise<number> {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve((server.address() as AddressInfo).port);
    });
  });
}

function closeServer(server: Server): Promise<void> {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

interface UpgradeDependencies {
  faults: FaultTable;
  log: RequestLog;
  relay: SignalingRelay;
}

function endHandshake(socket: Duplex, status: string, body = ''): void {
  socket.end(`HTTP/1.1 ${status}\r\nContent-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`);
}

// WebSocket upgrades meet the same fault switches as plain requests.
async function answerUpgrade(deps: UpgradeDependencies, request: IncomingMessage, socket: Duplex, head: Buffer): Promise<void> {
  const method = request.method ?? '';
  const [path] = splitUrl(request.url ?? '');
  const fault = deps.faults.take(method, path);
  deps.log.add({ method, path, status: fault ? fault.status : 101, error_code: fault ? 'fault' : null });
  if (fault && fault.delayMs > 0) await sleep(fault.delayMs);
  if (fault?.drop) {
    socket.destroy();
  } else if (fault && fault.status !== null) {
    endHandshake(socket, `${fault.status} Fault`, fault.body);
  } else if (path !== SIGNALING_PATH) {
    endHandshake(socket, '404 Not Found');
  } else {
    deps.relay.upgrade(request, socket, head);
  }
}

export async function startService(options: ServiceOptions): Promise<RunningService> {
  const clock = new Clock();
  const authority = ensureAuthority(options.caDir);
  const certificate = issueServerCertificate(authority, options.dataDir, options.host);
  const loaded = loadState(options.dataDir, clock.now());
  if (loaded.setAside) {
    console.error(`devservice: the state file could not be read; it was moved to ${loaded.setAside} and the service starts empty`);
  }
  const core = new Core(loaded.state, clock, options.iceServers, options.signInAttempts);
  const store = new StateStore(options.dataDir, loaded.state, () => clock.now());
  if (options.seed && !core.state.accounts.some((account) => account.email === DEMO_ACCOUNT.email)) {
    await createAccount(core, DEMO_ACCOUNT, clock.now());
  }
  store.flush();

  const faults = new FaultTable();
  const log = new RequestLog();
  const relay = new SignalingRelay(core, store, options.strict, options.signalingPeerTimeoutMs);
  const api = createHttpsServer(
    { key: readFileSync(certificate.keyFile), cert: readFileSync(certificate.certFile) },
    apiRequestHandler({ core, store, routes: ROUTES, faults, log, strict: options.strict }),
  );
  api.on('upgrade', (request: IncomingMessage, socket: Duplex, head: Buffer) => {
    void answerUpgrade({ faults, log, relay }, request, socket, head);
  });
  const admin = createAdminServer({ core, store, faults, log, relay, caFile: authority.certFile });
  // Requests and abandoned sessions expire also while nobody asks, so the state file shows it.
  const sweeper = setInterval(() => {
    if (applyExpiry(core, clock.now())) store.changed();
  }, POLICY.sweepIntervalMs);
  sweeper.unref();

  const port = await listen(api, options.port, options.host);
  const adminPort = await listen(admin, options.adminPort, '127.0.0.1');
  return {
    port,
    adminPort,
    caFile: authority.certFile,
    async close() {
      clearInterval(sweeper);
      relay.shutdown();
      await Promise.all([closeServer(api), closeServer(admin)]);
      store.flush();
    },
  };
}

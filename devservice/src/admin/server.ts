import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { applyExpiry } from '../api/lifecycle.js';
import { isoTime } from '../clock.js';
import type { Core } from '../core.js';
import { ServiceError } from '../errors.js';
import { readBody } from '../http/body.js';
import { PERMISSIONS } from '../policy.js';
import { parseMessage } from '../signaling/frames.js';
import type { SignalingRelay } from '../signaling/relay.js';
import type { StateStore } from '../store.js';
import type { PeerRole } from '../state.js';
import type { FaultSpec, FaultTable, RequestLog } from './faults.js';

export interface AdminDependencies {
  core: Core;
  store: StateStore;
  faults: FaultTable;
  log: RequestLog;
  relay: SignalingRelay;
  // The certificate of the authority the API is served with, for whoever finds it running.
  caFile: string;
}

type Body = Record<string, unknown>;
type AdminHandler = (body: Body) => { status: number; body?: unknown };

const MAX_DELAY_MS = 120_000;

const badInput = (message: string) => new ServiceError(400, 'invalid_admin_request', message);

function optionalNumber(body: Body, key: string, min: number, max: number): number | null {
  const value = body[key];
  if (value === undefined) return null;
  if (typeof value !== 'number' || !Number.isInteger(value) || value < min || value > max) {
    throw badInput(`${key} must be a whole number from ${min} to ${max}`);
  }
  return value;
}

function requiredText(body: Body, key: string): string {
  const value = body[key];
  if (typeof value !== 'string') throw badInput(`${key} must be a string`);
  return value;
}

function role(body: Body): PeerRole {
  const value = body.role;
  if (value !== 'host' && value !== 'controller') throw badInput('role must be "host" or "controller"');
  return value;
}

function faultSpec(body: Body): FaultSpec {
  const method = body.method === undefined ? null : requiredText(body, 'method').toUpperCase();
  if (body.body !== undefined && body.text !== undefined) throw badInput('give either body (JSON) or text, not both');
  const text = body.text === undefined ? null : requiredText(body, 'text');
  const spec: FaultSpec = {
    path: requiredText(body, 'path'),
    method,
    status: optionalNumber(body, 'status', 100, 599),
    body: text ?? (body.body === undefined ? '' : JSON.stringify(body.body)),
    contentType: text === null ? 'application/json' : 'text/plain; charset=utf-8',
    delayMs: optionalNumber(body, 'delay_ms', 0, MAX_DELAY_MS) ?? 0,
    drop: body.drop === true,
    remaining: optionalNumber(body, 'times', 1, Number.MAX_SAFE_INTEGER),
  };
  if (spec.status === null && !spec.drop && spec.delayMs === 0) throw badInput('a fault needs status, drop or delay_ms');
  return spec;
}

// A permission update changes the session's grants, so it must name known, distinct ones.
function checkPermissionUpdate(text: string): void {
  const message = parseMessage(text);
  if (message?.type !== 'permission_update') return;
  const granted = (message.payload as { granted_permissions?: unknown } | null)?.granted_permissions;
  const valid =
    Array.isArray(granted) &&
    granted.every((permission) => (PERMISSIONS as readonly unknown[]).includes(permission)) &&
    new Set(granted).size === granted.length;
  if (!valid) throw badInput(`a permission_update names distinct granted_permissions from: ${PERMISSIONS.join(', ')}`);
}

function notConnected(): { status: number; body: unknown } {
  return { status: 404, body: { error: 'that side of the session is not connected' } };
}

// The admin port: fault switches, the clock and the signalling sockets, for
// tests only. It listens on the loopback address whatever --host says.
export function adminRoutes(deps: AdminDependencies): Record<string, AdminHandler> {
  return {
    'GET /health': () => ({ status: 200, body: { ok: true, caFile: deps.caFile } }),
    'POST /faults': (body) => ({ status: 201, body: { id: deps.faults.add(faultSpec(body)).id } }),
    'DELETE /faults': () => {
      deps.faults.clear();
      return { status: 204 };
    },
    'GET /requests': () => ({ status: 200, body: deps.log.list() }),
    'DELETE /requests': () => {
      deps.log.clear();
      return { status: 204 };
    },
    'POST /clock/advance': (body) => {
      const ms = optionalNumber(body, 'ms', 0, Number.MAX_SAFE_INTEGER);
      if (ms === null) throw badInput('ms is required');
      const now = deps.core.clock.advance(ms);
      // Time passing is what expires requests and ends abandoned sessions.
      if (applyExpiry(deps.core, now)) deps.store.changed();
      return { status: 200, body: { now: isoTime(now) } };
    },
    'POST /signaling/send': (body) => {
      const message = body.message;
      if (message === undefined) throw badInput('message is required');
      const text = typeof message === 'string' ? message : JSON.stringify(message);
      checkPermissionUpdate(text);
      return deps.relay.inject(requiredText(body, 'session_id'), role(body), text) ? { status: 204 } : notConnected();
    },
    'POST /signaling/close': (body) => {
      const code = optionalNumber(body, 'code', 1000, 4999) ?? 1000;
      const reason = body.reason === undefined ? '' : requiredText(body, 'reason');
      return deps.relay.close(requiredText(body, 'session_id'), role(body), code, reason) ? { status: 204 } : notConnected();
    },
  };
}

async function answer(routes: Record<string, AdminHandler>, request: IncomingMessage): Promise<{ status: number; body?: unknown }> {
  const handler = routes[`${request.method} ${request.url}`];
  if (!handler) return { status: 404, body: { error: 'no such admin endpoint' } };
  const text = (await readBody(request)).toString('utf8');
  let body: unknown = {};
  if (text.length > 0) {
    try {
      body = JSON.parse(text);
    } catch {
      throw badInput('the body is not valid JSON');
    }
  }
  if (typeof body !== 'object' || body === null || Array.isArray(body)) throw badInput('the body must be a JSON object');
  return handler(body as Body);
}

export function createAdminServer(deps: AdminDependencies): Server {
  const routes = adminRoutes(deps);
  return createServer((request: IncomingMessage, response: ServerResponse) => {
    answer(routes, request)
      .catch((error: unknown) => ({
        status: error instanceof ServiceError ? error.status : 500,
        body: { error: error instanceof Error ? error.message : String(error) },
      }))
      .then((reply) => {
        if (reply.body === undefined) {
          response.writeHead(reply.status).end();
        } else {
          response.writeHead(reply.status, { 'content-type': 'application/json' }).end(JSON.stringify(reply.body));
        }
      });
  });
}

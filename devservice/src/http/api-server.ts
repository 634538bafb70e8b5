import type { IncomingMessage, ServerResponse } from 'node:http';
import { setTimeout as sleep } from 'node:timers/promises';
import type { Fault, FaultTable, RequestLog } from '../admin/faults.js';
import { authenticateBearer } from '../api/identity.js';
import { applyExpiry } from '../api/lifecycle.js';
import type { Core } from '../core.js';
import { errorBody, ServiceError, wireRuleBroken } from '../errors.js';
import type { StateStore } from '../store.js';
import { discardRest, readBody } from './body.js';
import { readFields, type Fields } from './fields.js';
import { findRoute, type Reply, type Route } from './route.js';
import { formViolation, headViolation, jsonViolation, splitUrl, type WireViolation } from './wire-rules.js';

export interface ApiDependencies {
  core: Core;
  store: StateStore;
  routes: Route[];
  faults: FaultTable;
  log: RequestLog;
  strict: boolean;
}

function send(response: ServerResponse, reply: Reply): void {
  if (reply.body === undefined) {
    response.writeHead(reply.status).end();
    return;
  }
  const text = JSON.stringify(reply.body);
  response.writeHead(reply.status, { 'content-type': 'application/json', 'content-length': Buffer.byteLength(text) }).end(text);
}

function errorReply(error: ServiceError): Reply {
  return { status: error.status, body: errorBody(error.code, error.message) };
}

function refuse(found: WireViolation | null): void {
  if (found) throw wireRuleBroken(found.detail === undefined ? found.rule : `${found.rule} (${found.detail})`);
}

async function applyFault(fault: Fault, request: IncomingMessage, response: ServerResponse): Promise<boolean> {
  if (fault.delayMs > 0) await sleep(fault.delayMs);
  if (fault.drop) {
    request.socket.destroy();
    return true;
  }
  if (fault.status === null) return false;
  response.writeHead(fault.status, { 'content-type': fault.contentType, 'content-length': Buffer.byteLength(fault.body) }).end(fault.body);
  return true;
}

function parseBody(route: Route, text: string, strict: boolean): unknown {
  switch (route.body.kind) {
    case 'none':
      return {};
    case 'form': {
      const form = new URLSearchParams(text);
      const names = route.body.fields.map((field) => field.name);
      if (strict) refuse(formViolation(form, names));
      return Object.fromEntries(names.filter((name) => form.has(name)).map((name) => [name, form.get(name)]));
    }
    case 'json': {
      let parsed: unknown;
      try {
        parsed = JSON.parse(text);
      } catch {
        throw new ServiceError(400, 'invalid_json', 'The request body is not valid JSON.');
      }
      if (strict && typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) {
        refuse(jsonViolation(text, route.body.keyOrder, route.body.fields));
      }
      return parsed;
    }
  }
}

async function answer(deps: ApiDependencies, request: IncomingMessage, route: Route, params: Record<string, string>): Promise<Reply> {
  const body = await readBody(request);
  if (deps.strict) {
    refuse(headViolation({ httpVersion: request.httpVersion, rawUrl: request.url ?? '', headers: request.headers }, route, body.length));
  }
  const parsed = parseBody(route, body.toString('utf8'), deps.strict);
  const now = deps.core.clock.now();
  applyExpiry(deps.core, now);
  const account = route.auth === 'bearer' ? authenticateBearer(deps.core, request.headers.authorization, now) : null;
  const fields: Fields = route.body.kind === 'none' ? {} : readFields(parsed, route.body.fields);
  return route.handle({ core: deps.core, now, params, fields, account });
}

export function apiRequestHandler(deps: ApiDependencies) {
  return async (request: IncomingMessage, response: ServerResponse): Promise<void> => {
    const method = request.method ?? '';
    const [path] = splitUrl(request.url ?? '');
    const fault = deps.faults.take(method, path);
    if (fault && (await applyFault(fault, request, response))) {
      deps.log.add({ method, path, status: fault.drop ? null : fault.status, error_code: 'fault' });
      return;
    }
    let reply: Reply;
    try {
      const found = findRoute(deps.routes, method, path);
      if (found === 'no-route') throw new ServiceError(404, 'not_found', 'No such endpoint.');
      if (found === 'wrong-method') throw new ServiceError(405, 'method_not_allowed', `The endpoint does not accept ${method}.`);
      reply = await answer(deps, request, found.route, found.params);
    } catch (error) {
      if (!(error instanceof ServiceError)) {
        console.error('devservice: request failed:', error);
        error = new ServiceError(500, 'internal_error', 'The service failed to handle the request.');
      }
      reply = errorReply(error as ServiceError);
      if (!request.complete) await discardRest(request);
    }
    // Failed requests change state too (a reused refresh token ends its sign-in).
    if (method !== 'GET') deps.store.changed();
    deps.log.add({ method, path, status: reply.status, error_code: errorCodeOf(reply) });
    send(response, reply);
  };
}

function errorCodeOf(reply: Reply): string | null {
  const body = reply.body as { error?: { type?: string } } | undefined;
  return body?.error?.type ?? null;
}

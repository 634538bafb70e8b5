import type { Core } from '../core.js';
import type { Account } from '../state.js';
import type { FieldSpec, Fields } from './fields.js';

export type Method = 'GET' | 'POST' | 'DELETE';

export type BodySpec =
  | { kind: 'none' }
  | { kind: 'form'; fields: FieldSpec[] }
  // ascending: keys sorted by bytes, as bodies built from a map are;
  // declared: keys in the order of `fields`, as records are written
  | { kind: 'json'; keyOrder: 'ascending' | 'declared'; fields: FieldSpec[] };

export interface RequestContext {
  core: Core;
  now: number;
  params: Record<string, string>;
  fields: Fields;
  // set for routes with bearer authorisation
  account: Account | null;
}

export interface Reply {
  status: number;
  body?: unknown;
}

export interface Route {
  method: Method;
  // segments starting with ":" are parameters, one percent-decoded segment each
  path: string;
  auth: 'none' | 'bearer';
  body: BodySpec;
  handle(context: RequestContext): Reply | Promise<Reply>;
}

export const noBody: BodySpec = { kind: 'none' };

export function ascendingJson(fields: FieldSpec[]): BodySpec {
  return { kind: 'json', keyOrder: 'ascending', fields };
}

export const ok = (body: unknown): Reply => ({ status: 200, body });
export const created = (body: unknown): Reply => ({ status: 201, body });
export const noContent: Reply = { status: 204 };

export interface RouteMatch {
  route: Route;
  params: Record<string, string>;
}

function matchPath(pattern: string, path: string): Record<string, string> | null {
  const expected = pattern.split('/');
  const actual = path.split('/');
  if (expected.length !== actual.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < expected.length; i++) {
    const want = expected[i]!;
    const got = actual[i]!;
    if (want.startsWith(':')) {
      try {
        params[want.slice(1)] = decodeURIComponent(got);
      } catch {
        return null;
      }
    } else if (want !== got) {
      return null;
    }
  }
  return params;
}

export type RouteLookup = RouteMatch | 'no-route' | 'wrong-method';

export function findRoute(routes: Route[], method: string, path: string): RouteLookup {
  let pathKnown = false;
  for (const route of routes) {
    const params = matchPath(route.path, path);
    if (!params) continue;
    if (route.method === method) return { route, params };
    pathKnown = true;
  }
  return pathKnown ? 'wrong-method' : 'no-route';
}

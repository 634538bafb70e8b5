import type { IncomingHttpHeaders } from 'node:http';
import type { FieldSpec } from './fields.js';
import { inAscendingByteOrder, jsonTextShape } from './json-text.js';
import type { Route } from './route.js';

// The wire rules the app's requests follow. In strict mode a request that
// breaks one is answered 400 with the rule's text, so the app's own tests see
// exactly which rule its request broke.
export const WIRE_RULES = {
  httpVersion: 'requests use HTTP/1.1',
  userAgent: 'every request carries the user agent Brenvoly-Remote/ followed by the application version',
  compression: 'no response compression is requested',
  query: 'request paths carry no query',
  pathEncoding: 'path parameters are percent-encoded outside the RFC 3986 unreserved characters, with upper-case hex digits',
  bearer: 'remote requests carry the header Authorization: Bearer followed by the access token',
  noAuthorization: 'account requests carry no Authorization header',
  noBody: 'this request carries no body and no Content-Type',
  jsonContentType: 'JSON bodies are sent with Content-Type application/json',
  formContentType: 'the sign-in form is sent with Content-Type application/x-www-form-urlencoded',
  formFields: 'the sign-in form holds exactly the fields username and password, in this order',
  compact: 'JSON bodies are compact, with no white space between tokens',
  duplicateKey: 'a body key appears at most once',
  unknownKey: 'a body holds only the keys of its request',
  ascendingKeys: 'body keys are written in ascending byte order',
  declaredKeys: 'record keys are written in their declared order',
} as const;

export interface WireViolation {
  rule: string;
  detail?: string;
}

export interface RequestHead {
  httpVersion: string;
  rawUrl: string;
  headers: IncomingHttpHeaders;
}

const USER_AGENT = /^Brenvoly-Remote\/\d+\.\d+\.\d+$/;
const ENCODED_PATH = /^(?:[A-Za-z0-9\-._~/]|%[0-9A-F]{2})*$/;
const BEARER = /^Bearer [^\s]+$/;

function mediaType(headers: IncomingHttpHeaders): string | undefined {
  return headers['content-type']?.split(';')[0]?.trim().toLowerCase();
}

function violation(rule: string, detail?: string): WireViolation {
  return detail === undefined ? { rule } : { rule, detail };
}

// Rules that need only the request line, the headers and the body's size.
export function headViolation(head: RequestHead, route: Route, bodyLength: number): WireViolation | null {
  const { headers } = head;
  if (head.httpVersion !== '1.1') return violation(WIRE_RULES.httpVersion, `HTTP/${head.httpVersion}`);
  if (!USER_AGENT.test(headers['user-agent'] ?? '')) return violation(WIRE_RULES.userAgent, headers['user-agent'] ?? 'none');
  const encoding = headers['accept-encoding'];
  if (encoding !== undefined && encoding.trim() !== 'identity') return violation(WIRE_RULES.compression, encoding);
  const [path, query] = splitUrl(head.rawUrl);
  if (query !== null) return violation(WIRE_RULES.query);
  if (!ENCODED_PATH.test(path)) return violation(WIRE_RULES.pathEncoding, path);
  if (route.auth === 'bearer' && !BEARER.test(headers.authorization ?? '')) return violation(WIRE_RULES.bearer);
  if (route.auth === 'none' && headers.authorization !== undefined) return violation(WIRE_RULES.noAuthorization);
  switch (route.body.kind) {
    case 'none':
      if (bodyLength > 0 || headers['content-type'] !== undefined) return violation(WIRE_RULES.noBody);
      return null;
    case 'form':
      if (mediaType(headers) !== 'application/x-www-form-urlencoded') return violation(WIRE_RULES.formContentType, headers['content-type'] ?? 'none');
      return null;
    case 'json':
      if (mediaType(headers) !== 'application/json') return violation(WIRE_RULES.jsonContentType, headers['content-type'] ?? 'none');
      return null;
  }
}

export function formViolation(form: URLSearchParams, expected: string[]): WireViolation | null {
  const keys = [...form.keys()];
  if (keys.join('&') !== expected.join('&')) return violation(WIRE_RULES.formFields, keys.join(', '));
  return null;
}

// Rules about how a JSON body that parsed was written.
export function jsonViolation(text: string, keyOrder: 'ascending' | 'declared', fields: FieldSpec[]): WireViolation | null {
  const shape = jsonTextShape(text);
  if (!shape.compact) return violation(WIRE_RULES.compact);
  const keys = shape.topLevelKeys;
  const repeated = keys.find((key, index) => keys.indexOf(key) !== index);
  if (repeated !== undefined) return violation(WIRE_RULES.duplicateKey, repeated);
  const known = fields.map((field) => field.name);
  const unknown = keys.find((key) => !known.includes(key));
  if (unknown !== undefined) return violation(WIRE_RULES.unknownKey, `unexpected key ${unknown}`);
  if (keyOrder === 'ascending' && !inAscendingByteOrder(keys)) return violation(WIRE_RULES.ascendingKeys, keys.join(', '));
  if (keyOrder === 'declared') {
    const declared = known.filter((key) => keys.includes(key));
    if (declared.join(',') !== keys.join(',')) return violation(WIRE_RULES.declaredKeys, `expected ${declared.join(', ')}`);
  }
  return null;
}

export function splitUrl(rawUrl: string): [string, string | null] {
  const mark = rawUrl.indexOf('?');
  return mark < 0 ? [rawUrl, null] : [rawUrl.slice(0, mark), rawUrl.slice(mark + 1)];
}

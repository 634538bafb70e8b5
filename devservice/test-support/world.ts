import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { WebSocket } from 'ws';
import type { Instance } from './instance.js';
import { PATIENCE_MS } from './patience.js';

export const PASSWORD = 'Str0ng-Passw0rd!';

export interface Device {
  token: string;
  id: string;
  secret: string;
  fingerprint: string;
}

export interface Pair {
  host: Device;
  controller: Device;
}

export interface Signup {
  email: string;
  first_name: string;
  last_name: string;
  otp_channel: string;
  password: string;
  role: string;
}

export function signupBody(overrides: Partial<Signup> = {}): Signup {
  return {
    email: `user-${randomUUID()}@example.com`,
    first_name: 'Ada',
    last_name: 'Host',
    otp_channel: 'email',
    password: PASSWORD,
    role: 'client',
    ...overrides,
  };
}

export async function signUp(service: Instance, overrides: Partial<Signup> = {}): Promise<Signup> {
  const body = signupBody(overrides);
  const answer = await service.call('POST', '/api/v1/auth/signup', { json: { ...body } });
  assert.equal(answer.status, 201, answer.text);
  return body;
}

export async function logIn(service: Instance, email: string, password = PASSWORD): Promise<{ access_token: string; refresh_token: string }> {
  const answer = await service.call('POST', '/api/v1/auth/login', { form: [['username', email], ['password', password]] });
  assert.equal(answer.status, 200, answer.text);
  return answer.body;
}

// The registration body is a record: its keys keep their declared order.
export function registrationBody(fingerprint: string, name = 'Desk'): string {
  return JSON.stringify({ device_name: name, platform: 'windows', platform_version: null, app_version: '0.1.0', device_fingerprint: fingerprint });
}

export async function registerDevice(service: Instance, token: string, fingerprint: string = randomUUID()): Promise<Device> {
  const answer = await service.call('POST', '/api/v1/remote/devices/register', { token, raw: registrationBody(fingerprint) });
  assert.equal(answer.status, 200, answer.text);
  return { token, id: answer.body.public_device_id, secret: answer.body.registration_secret, fingerprint };
}

export async function newAccountWithDevice(service: Instance, firstName = 'Ada'): Promise<Device> {
  const account = await signUp(service, { first_name: firstName });
  const tokens = await logIn(service, account.email);
  return registerDevice(service, tokens.access_token);
}

export function proofOf(device: Device) {
  return { public_device_id: device.id, registration_secret: device.secret };
}

export function remote(service: Instance, method: string, path: string, device: Device, extra?: Record<string, unknown>) {
  return service.call(method, `/api/v1/remote/${path}`, { token: device.token, json: { ...proofOf(device), ...extra } });
}

export async function accessCodeOf(service: Instance, host: Device): Promise<string> {
  const answer = await remote(service, 'POST', 'passcodes', host);
  assert.equal(answer.status, 200, answer.text);
  return answer.body.passcode;
}

export async function validatedNonce(service: Instance, pair: Pair): Promise<string> {
  const passcode = await accessCodeOf(service, pair.host);
  const answer = await remote(service, 'POST', 'passcodes/validate', pair.controller, { passcode, target_public_device_id: pair.host.id });
  assert.equal(answer.status, 200, answer.text);
  assert.equal(answer.body.valid, true);
  return answer.body.authorization_nonce;
}

export async function createRequest(service: Instance, pair: Pair, permissions = ['screen_view', 'remote_input']): Promise<any> {
  const nonce = await validatedNonce(service, pair);
  const answer = await remote(service, 'POST', 'requests', pair.controller, {
    authorization_nonce: nonce,
    requested_mode: 'desktop',
    requested_permissions: permissions,
    target_public_device_id: pair.host.id,
  });
  assert.equal(answer.status, 201, answer.text);
  return answer.body;
}

export function approvalBody(granted: string[]) {
  return { assessment_mode: null, granted_permissions: granted, institution_policy_reference: null, student_consent: false };
}

export async function newPair(service: Instance): Promise<Pair> {
  const host = await newAccountWithDevice(service, 'Hosting');
  const controller = await newAccountWithDevice(service, 'Controlling');
  return { host, controller };
}

// Two devices of two accounts with an approved session between them.
export async function approvedSession(service: Instance, granted = ['screen_view', 'remote_input']): Promise<Pair & { sessionId: string }> {
  const pair = await newPair(service);
  const request = await createRequest(service, pair);
  const answer = await remote(service, 'POST', `requests/${request.request_id}/approve`, pair.host, approvalBody(granted));
  assert.equal(answer.status, 200, answer.text);
  return { ...pair, sessionId: answer.body.session_id };
}

export async function ticketFor(service: Instance, sessionId: string, device: Device): Promise<string> {
  const answer = await remote(service, 'POST', `sessions/${sessionId}/signaling-ticket`, device);
  assert.equal(answer.status, 200, answer.text);
  return answer.body.ticket;
}

// A signalling socket whose incoming frames queue up until a test asks for them.
export class SignalingClient {
  private readonly frames: string[] = [];
  private readonly waiting: ((frame: string) => void)[] = [];
  readonly closed: Promise<{ code: number; reason: string }>;

  private constructor(readonly socket: WebSocket) {
    socket.on('message', (data) => {
      const frame = data.toString();
      const waiter = this.waiting.shift();
      if (waiter) waiter(frame);
      else this.frames.push(frame);
    });
    this.closed = new Promise((resolve) => socket.on('close', (code, reason) => resolve({ code, reason: reason.toString() })));
  }

  static async open(service: Instance, caFile: Buffer): Promise<SignalingClient> {
    const socket = new WebSocket(`wss://127.0.0.1:${service.port}/api/v1/remote/signaling`, { ca: caFile });
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    return new SignalingClient(socket);
  }

  send(value: unknown): void {
    this.socket.send(typeof value === 'string' ? value : JSON.stringify(value));
  }

  next(): Promise<any> {
    const frame = this.frames.shift();
    if (frame !== undefined) return Promise.resolve(JSON.parse(frame));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no frame arrived')), PATIENCE_MS);
      this.waiting.push((text) => {
        clearTimeout(timer);
        resolve(JSON.parse(text));
      });
    });
  }

  pending(): number {
    return this.frames.length;
  }

  close(): void {
    this.socket.close();
  }
}

export async function authenticated(service: Instance, ca: Buffer, ticket: string): Promise<SignalingClient> {
  const client = await SignalingClient.open(service, ca);
  client.send({ ticket, type: 'authenticate' });
  const reply = await client.next();
  assert.equal(reply.type, 'authenticated', JSON.stringify(reply));
  return client;
}

export function relayed(type: string, sessionId: string, payload: unknown) {
  // the key order in which the app writes a relayed message
  return JSON.stringify({ type, session_id: sessionId, payload });
}

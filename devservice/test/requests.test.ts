import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startInstance, type Instance } from '../test-support/instance.js';
import {
  approvalBody,
  createRequest,
  newAccountWithDevice,
  newPair,
  remote,
  validatedNonce,
  type Device,
  type Pair,
} from '../test-support/world.js';

let service: Instance;
before(async () => (service = await startInstance()));
after(() => service.stop());

const REQUEST_KEYS = [
  'request_id', 'requester', 'requesting_device', 'requested_mode', 'requested_permissions', 'granted_permissions',
  'status', 'session_id', 'expires_at', 'responded_at', 'created_at',
];

const list = (s: Instance, device: Device, direction: 'incoming' | 'outgoing') =>
  s.call('GET', `/api/v1/remote/requests/${direction}`, { token: device.token });
const idsOf = (answer: { body: { request_id: string }[] }) => answer.body.map((request) => request.request_id);

describe('connection request creation', () => {
  it('creates a pending request that the host sees as incoming and the controller as outgoing', async () => {
    const pair = await newPair(service);
    const stranger = await newAccountWithDevice(service);
    const request = await createRequest(service, pair);
    assert.deepEqual(Object.keys(request), REQUEST_KEYS);
    assert.deepEqual(Object.keys(request.requester), ['display_name', 'public_user_id']);
    assert.equal(request.requester.display_name, 'Controlling Host');
    assert.deepEqual(request.requesting_device, {
      public_device_id: pair.controller.id, name: 'Desk', platform: 'windows', platform_version: null, app_version: '0.1.0',
    });
    assert.equal(request.status, 'pending');
    assert.equal(request.session_id, null);
    assert.ok(Date.parse(request.expires_at) - Date.parse(request.created_at) === 120_000);

    assert.deepEqual(idsOf(await list(service, pair.host, 'incoming')), [request.request_id]);
    assert.deepEqual(idsOf(await list(service, pair.controller, 'outgoing')), [request.request_id]);
    assert.deepEqual(idsOf(await list(service, pair.host, 'outgoing')), []);
    assert.deepEqual(idsOf(await list(service, stranger, 'incoming')), []);
  });

  it('takes each authorisation nonce once, and only for its own target', async () => {
    const pair = await newPair(service);
    const other = await newPair(service);
    const nonce = await validatedNonce(service, pair);
    const body = (target: string) => ({
      authorization_nonce: nonce,
      requested_mode: 'desktop',
      requested_permissions: ['screen_view'],
      target_public_device_id: target,
    });
    const elsewhere = await remote(service, 'POST', 'requests', pair.controller, body(other.host.id));
    assert.equal(elsewhere.status, 403);
    assert.equal((await remote(service, 'POST', 'requests', pair.controller, body(pair.host.id))).status, 201);
    const again = await remote(service, 'POST', 'requests', pair.controller, body(pair.host.id));
    assert.equal(again.status, 403);
    assert.equal(again.body.error.details.code, 'authorization_invalid');
  });

  const refusals = [
    { name: 'an unknown mode', mode: 'shell', permissions: ['screen_view'] },
    { name: 'no permission', mode: 'desktop', permissions: [] },
    { name: 'an unknown permission', mode: 'desktop', permissions: ['admin'] },
    { name: 'a permission twice', mode: 'desktop', permissions: ['screen_view', 'screen_view'] },
  ];
  for (const refusal of refusals) {
    it(`refuses ${refusal.name} with 422`, async () => {
      const pair = await newPair(service);
      const answer = await remote(service, 'POST', 'requests', pair.controller, {
        authorization_nonce: await validatedNonce(service, pair),
        requested_mode: refusal.mode,
        requested_permissions: refusal.permissions,
        target_public_device_id: pair.host.id,
      });
      assert.equal(answer.status, 422, answer.text);
    });
  }
});

describe('approval', () => {
  it('opens a session bound to the host and the controller, seen by both accounts', async () => {
    const pair = await newPair(service);
    const request = await createRequest(service, pair);
    const answer = await remote(service, 'POST', `requests/${request.request_id}/approve`, pair.host, approvalBody(['screen_view']));
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual(Object.keys(answer.body), ['request', 'session_id', 'granted_permissions', 'may_request_signaling_ticket']);
    assert.equal(answer.body.request.status, 'approved');
    assert.equal(answer.body.request.session_id, answer.body.session_id);
    assert.deepEqual(answer.body.request.granted_permissions, ['screen_view']);
    assert.equal(answer.body.may_request_signaling_ticket, true);

    const outgoing = await list(service, pair.controller, 'outgoing');
    assert.equal(outgoing.body[0].status, 'approved');
    assert.equal(outgoing.body[0].session_id, answer.body.session_id);
    for (const device of [pair.host, pair.controller]) {
      const sessions = await service.call('GET', '/api/v1/remote/sessions', { token: device.token });
      assert.deepEqual(
        sessions.body.map((session: { session_id: string; status: string }) => [session.session_id, session.status]),
        [[answer.body.session_id, 'authorizing']],
      );
    }
  });

  it('grants only permissions that were asked for', async () => {
    const pair = await newPair(service);
    const request = await createRequest(service, pair, ['screen_view']);
    const answer = await remote(service, 'POST', `requests/${request.request_id}/approve`, pair.host, approvalBody(['screen_view', 'remote_input']));
    assert.equal(answer.status, 422);
  });
});

describe('answers to a request', () => {
  type Actor = 'host' | 'controller';
  const actions: { action: string; by: Actor; status: number; outcome?: string }[] = [
    { action: 'approve', by: 'controller', status: 403 },
    { action: 'decline', by: 'host', status: 200, outcome: 'declined' },
    { action: 'decline', by: 'controller', status: 403 },
    { action: 'cancel', by: 'controller', status: 200, outcome: 'cancelled' },
    { action: 'cancel', by: 'host', status: 403 },
  ];
  for (const { action, by, status, outcome } of actions) {
    it(`${action} by the ${by}: ${status}`, async () => {
      const pair: Pair = await newPair(service);
      const request = await createRequest(service, pair);
      const extra = action === 'approve' ? approvalBody(['screen_view']) : undefined;
      const answer = await remote(service, 'POST', `requests/${request.request_id}/${action}`, pair[by], extra);
      assert.equal(answer.status, status, answer.text);
      const seen = (await list(service, pair.host, 'incoming')).body[0];
      assert.equal(seen.status, outcome ?? 'pending');
      if (outcome) {
        assert.deepEqual(Object.keys(answer.body), REQUEST_KEYS);
        assert.ok(seen.responded_at);
      }
    });
  }

  it('are refused once the request is no longer pending', async () => {
    const pair = await newPair(service);
    const request = await createRequest(service, pair);
    await remote(service, 'POST', `requests/${request.request_id}/decline`, pair.host);
    const late = await remote(service, 'POST', `requests/${request.request_id}/approve`, pair.host, approvalBody(['screen_view']));
    assert.equal(late.status, 409);
    assert.equal(late.body.error.details.code, 'request_not_pending');
  });

  it('are refused for an unknown request, also one whose id holds an encoded slash', async () => {
    const pair = await newPair(service);
    for (const id of ['no-such-request', 'a%2Fb', '']) {
      const answer = await remote(service, 'POST', `requests/${id}/decline`, pair.host);
      assert.equal(answer.status, 404, `${id}: ${answer.text}`);
      assert.equal(answer.body.error.details.code, 'request_not_found');
    }
  });
});

describe('request expiry', () => {
  it('turns a pending request into expired after two minutes, which can no longer be approved', async () => {
    const local = await startInstance();
    try {
      const pair = await newPair(local);
      const request = await createRequest(local, pair);
      await local.admin('POST', '/clock/advance', { ms: 120_000 });
      assert.equal((await list(local, pair.host, 'incoming')).body[0].status, 'expired');
      const late = await remote(local, 'POST', `requests/${request.request_id}/approve`, pair.host, approvalBody(['screen_view']));
      assert.equal(late.status, 409);
      assert.match(late.body.error.details.message, /expired/);
    } finally {
      await local.stop();
    }
  });
});

describe('expiry without a request', () => {
  it('marks a pending request expired in the saved state when time passes, though nobody asks', async () => {
    const local = await startInstance();
    const pair = await newPair(local);
    const request = await createRequest(local, pair);
    await local.admin('POST', '/clock/advance', { ms: 120_000 });
    await local.stop();
    const saved = JSON.parse(readFileSync(join(local.dataDir, 'state.json'), 'utf8'));
    assert.equal(saved.requests.find((candidate: { id: string }) => candidate.id === request.request_id).status, 'expired');
  });
});

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startInstance, type Instance } from '../test-support/instance.js';
import { approvedSession, newAccountWithDevice, remote, type Device } from '../test-support/world.js';

const ICE = [{ urls: ['stun:127.0.0.1:3478'] }, { urls: ['turn:127.0.0.1:3478'], username: 'u', credential: 'c' }];

let service: Instance;
before(async () => (service = await startInstance({ args: ['--ice-servers', JSON.stringify(ICE)] })));
after(() => service.stop());

const SESSION_KEYS = [
  'session_id', 'mode', 'granted_permissions', 'status', 'started_at', 'last_activity_at', 'ended_at',
  'end_reason', 'assessment_mode', 'student_consent_at', 'institution_policy_reference', 'created_at',
];

const sessionsOf = (device: Device) => service.call('GET', '/api/v1/remote/sessions', { token: device.token });

describe('session list and end', () => {
  it('lists a session with all twelve keys', async () => {
    const { host, sessionId } = await approvedSession(service, ['screen_view']);
    const [session] = (await sessionsOf(host)).body;
    assert.deepEqual(Object.keys(session), SESSION_KEYS);
    assert.equal(session.session_id, sessionId);
    assert.equal(session.mode, 'desktop');
    assert.deepEqual(session.granted_permissions, ['screen_view']);
    assert.equal(session.assessment_mode, 'none');
    assert.equal(session.ended_at, null);
  });

  it('ends a session with the reason given; ending it again answers the same record', async () => {
    const { host, controller, sessionId } = await approvedSession(service);
    const ended = await remote(service, 'POST', `sessions/${sessionId}/disconnect`, controller, { end_reason: 'controller_disconnect' });
    assert.equal(ended.status, 200, ended.text);
    assert.deepEqual(Object.keys(ended.body), SESSION_KEYS);
    assert.equal(ended.body.status, 'ended');
    assert.equal(ended.body.end_reason, 'controller_disconnect');
    assert.ok(ended.body.ended_at);
    const again = await remote(service, 'POST', `sessions/${sessionId}/disconnect`, host, { end_reason: 'host_ended' });
    assert.equal(again.status, 200);
    assert.deepEqual(again.body, ended.body);
  });

  it('lets only the two devices of a session end it', async () => {
    const { sessionId } = await approvedSession(service);
    const stranger = await newAccountWithDevice(service);
    const refused = await remote(service, 'POST', `sessions/${sessionId}/disconnect`, stranger, { end_reason: 'x' });
    assert.equal(refused.status, 403);
    assert.equal(refused.body.error.details.code, 'not_session_party');
    const unknown = await remote(service, 'POST', 'sessions/unknown/disconnect', stranger, { end_reason: 'x' });
    assert.equal(unknown.status, 404);
  });

  it('revokes every open session of the account, and answers 0 the second time', async () => {
    const { host, sessionId } = await approvedSession(service);
    const first = await remote(service, 'POST', 'sessions/revoke-all', host);
    assert.deepEqual(first.body, { revoked: 1 });
    assert.deepEqual((await remote(service, 'POST', 'sessions/revoke-all', host)).body, { revoked: 0 });
    const [session] = (await sessionsOf(host)).body;
    assert.equal(session.session_id, sessionId);
    assert.equal(session.status, 'ended');
  });
});

describe('signalling tickets', () => {
  it('bind each of the two devices to its role, with the grants and ICE servers', async () => {
    const { host, controller, sessionId } = await approvedSession(service, ['screen_view']);
    for (const [device, role] of [[host, 'host'], [controller, 'controller']] as const) {
      const answer = await remote(service, 'POST', `sessions/${sessionId}/signaling-ticket`, device);
      assert.equal(answer.status, 200, answer.text);
      assert.deepEqual(Object.keys(answer.body), ['ticket', 'session_id', 'peer_role', 'granted_permissions', 'websocket_path', 'ice_servers']);
      assert.equal(answer.body.session_id, sessionId);
      assert.equal(answer.body.peer_role, role);
      assert.deepEqual(answer.body.granted_permissions, ['screen_view']);
      assert.equal(answer.body.websocket_path, '/api/v1/remote/signaling');
      assert.deepEqual(answer.body.ice_servers, [
        { urls: ['stun:127.0.0.1:3478'], username: null, credential: null },
        { urls: ['turn:127.0.0.1:3478'], username: 'u', credential: 'c' },
      ]);
    }
    assert.equal((await sessionsOf(host)).body[0].status, 'connecting');
  });

  it('are refused to a device outside the session and for an ended session', async () => {
    const { host, sessionId } = await approvedSession(service);
    const stranger = await newAccountWithDevice(service);
    assert.equal((await remote(service, 'POST', `sessions/${sessionId}/signaling-ticket`, stranger)).status, 403);
    await remote(service, 'POST', `sessions/${sessionId}/disconnect`, host, { end_reason: 'done' });
    const late = await remote(service, 'POST', `sessions/${sessionId}/signaling-ticket`, host);
    assert.equal(late.status, 409);
    assert.equal(late.body.error.details.code, 'session_not_active');
  });
});

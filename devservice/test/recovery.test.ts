import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startInstance, type Instance } from '../test-support/instance.js';
import { approvedSession, createRequest, newAccountWithDevice, newPair, remote, type Device } from '../test-support/world.js';

let service: Instance;
before(async () => (service = await startInstance()));
after(() => service.stop());

async function recoveryNonce(s: Instance, device: Device): Promise<string> {
  const answer = await s.call('POST', '/api/v1/remote/recovery/nonce', { token: device.token });
  assert.equal(answer.status, 200, answer.text);
  return answer.body.recovery_nonce;
}

function recoverBody(device: Device, nonce: string, extra: Record<string, unknown> = {}) {
  return {
    app_version: '0.1.0',
    device_fingerprint: device.fingerprint,
    device_name: 'Rebuilt PC',
    platform: 'windows',
    platform_version: null,
    recovery_nonce: nonce,
    ...extra,
  };
}

const recover = (s: Instance, device: Device, body: Record<string, unknown>) =>
  s.call('POST', '/api/v1/remote/devices/recover', { token: device.token, json: body });

describe('recovery nonce', () => {
  it('answers a nonce that expires in five minutes', async () => {
    const device = await newAccountWithDevice(service);
    const answer = await service.call('POST', '/api/v1/remote/recovery/nonce', { token: device.token });
    assert.deepEqual(Object.keys(answer.body), ['recovery_nonce', 'expires_at']);
    const lifetime = Date.parse(answer.body.expires_at) - Date.now();
    assert.ok(lifetime > 4 * 60_000 && lifetime <= 5 * 60_000, `lifetime ${lifetime}`);
  });
});

describe('device recovery', () => {
  it('gives the same device a new secret and ends what it had going', async () => {
    const { host, controller, sessionId } = await approvedSession(service);
    const pending = await createRequest(service, { host: controller, controller: host });
    const answer = await recover(service, host, recoverBody(host, await recoveryNonce(service, host), { old_public_device_id: host.id }));
    assert.equal(answer.status, 200, answer.text);
    assert.equal(Object.keys(answer.body).length, 22);
    assert.equal(answer.body.public_device_id, host.id);
    assert.equal(answer.body.device_name, 'Rebuilt PC');
    assert.equal(answer.body.recovered, true);
    assert.equal(answer.body.device_fingerprint, host.fingerprint);
    assert.ok(!Number.isNaN(Date.parse(answer.body.recovered_at)));
    assert.deepEqual(answer.body.ended_session_ids, [sessionId]);
    assert.deepEqual(answer.body.cancelled_request_ids, [pending.request_id]);
    assert.equal(answer.body.idempotent_replay, false);

    const renewed = { ...host, secret: answer.body.registration_secret };
    assert.equal((await remote(service, 'POST', 'devices/current', renewed)).status, 200);
    assert.equal((await remote(service, 'POST', 'devices/current', host)).status, 403);
  });

  const unavailable: { name: string; change: (device: Device) => Record<string, unknown> }[] = [
    { name: 'an unknown fingerprint', change: () => ({ device_fingerprint: 'never-registered' }) },
    { name: 'an old device id that is not the fingerprint\'s device', change: () => ({ old_public_device_id: '123456789' }) },
  ];
  for (const c of unavailable) {
    it(`answers 404 device_recovery_unavailable for ${c.name}`, async () => {
      const device = await newAccountWithDevice(service);
      const answer = await recover(service, device, recoverBody(device, await recoveryNonce(service, device), c.change(device)));
      assert.equal(answer.status, 404);
      assert.equal(answer.body.error.details.code, 'device_recovery_unavailable');
    });
  }

  it('does not recover a device of another account', async () => {
    const owner = await newAccountWithDevice(service);
    const other = await newAccountWithDevice(service);
    const answer = await recover(service, other, recoverBody(owner, await recoveryNonce(service, other)));
    assert.equal(answer.status, 404);
  });
});

describe('recovery nonces are checked', () => {
  it('once only', async () => {
    const device = await newAccountWithDevice(service);
    const nonce = await recoveryNonce(service, device);
    assert.equal((await recover(service, device, recoverBody(device, nonce))).status, 200);
    const again = await recover(service, device, recoverBody(device, nonce));
    assert.equal(again.status, 403);
    assert.equal(again.body.error.details.code, 'recovery_nonce_invalid');
  });

  it('for the account that asked for them', async () => {
    const device = await newAccountWithDevice(service);
    const other = await newAccountWithDevice(service);
    const answer = await recover(service, device, recoverBody(device, await recoveryNonce(service, other)));
    assert.equal(answer.status, 403);
  });

  it('against their expiry', async () => {
    const local = await startInstance();
    try {
      const device = await newAccountWithDevice(local);
      const nonce = await recoveryNonce(local, device);
      await local.admin('POST', '/clock/advance', { ms: 5 * 60_000 });
      const answer = await recover(local, device, recoverBody(device, nonce));
      assert.equal(answer.status, 403);
      assert.equal(answer.body.error.details.code, 'recovery_nonce_expired');
    } finally {
      await local.stop();
    }
  });
});

describe('recovery clean-up of sessions', () => {
  const revoke = (device: Device, body: Record<string, unknown>) =>
    service.call('POST', '/api/v1/remote/recovery/revoke-sessions', { token: device.token, json: body });

  it('cleans up the named device only', async () => {
    const { host, sessionId } = await approvedSession(service);
    const spare = await newPair(service);
    const answer = await revoke(host, { public_device_id: host.id, recovery_nonce: await recoveryNonce(service, host) });
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual(Object.keys(answer.body), [
      'ended_session_ids', 'cancelled_request_ids', 'invalidated_signaling_ticket_count', 'revoked_access_code_count', 'idempotent_replay',
    ]);
    assert.deepEqual(answer.body.ended_session_ids, [sessionId]);
    assert.equal((await remote(service, 'POST', 'devices/current', spare.host)).status, 200);
  });

  it('counts the unused tickets and the access code it ends', async () => {
    const { host, sessionId } = await approvedSession(service);
    await remote(service, 'POST', `sessions/${sessionId}/signaling-ticket`, host);
    await remote(service, 'POST', 'passcodes', host);
    const answer = await revoke(host, { recovery_nonce: await recoveryNonce(service, host) });
    assert.equal(answer.body.invalidated_signaling_ticket_count, 1);
    assert.equal(answer.body.revoked_access_code_count, 1);
  });

  it('answers 404 for a device the account does not have', async () => {
    const device = await newAccountWithDevice(service);
    const answer = await revoke(device, { public_device_id: '123456789', recovery_nonce: await recoveryNonce(service, device) });
    assert.equal(answer.status, 404);
  });
});

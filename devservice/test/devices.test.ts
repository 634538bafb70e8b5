import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startInstance, type Instance } from '../test-support/instance.js';
import { logIn, newAccountWithDevice, proofOf, registerDevice, registrationBody, remote, signUp } from '../test-support/world.js';

let service: Instance;
before(async () => (service = await startInstance()));
after(() => service.stop());

const DEVICE_OUT_KEYS = [
  'public_device_id', 'device_name', 'platform', 'platform_version', 'app_version', 'status',
  'trusted', 'presence', 'last_seen_at', 'revoked_at', 'created_at', 'updated_at',
];

describe('device registration', () => {
  it('answers a 9-digit id and a registration secret, in the declared key order', async () => {
    const account = await signUp(service);
    const { access_token } = await logIn(service, account.email);
    const answer = await service.call('POST', '/api/v1/remote/devices/register', { token: access_token, raw: registrationBody('fp-1', 'Office PC') });
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual(Object.keys(answer.body), [
      'public_device_id', 'device_name', 'platform', 'platform_version', 'app_version', 'presence', 'registration_secret',
    ]);
    assert.match(answer.body.public_device_id, /^[1-9]\d{8}$/);
    assert.equal(answer.body.device_name, 'Office PC');
    assert.equal(answer.body.platform_version, null);
    assert.equal(answer.body.presence, 'online');
    assert.ok(answer.body.registration_secret.length >= 32);
  });

  const refusals = [
    { name: 'without device_fingerprint', body: '{"device_name":"n","platform":"windows","platform_version":null,"app_version":"0.1.0"}', field: 'device_fingerprint' },
    { name: 'with a numeric platform_version', body: '{"device_name":"n","platform":"windows","platform_version":10,"app_version":"0.1.0","device_fingerprint":"f"}', field: 'platform_version' },
    { name: 'with a null device_name', body: '{"device_name":null,"platform":"windows","platform_version":null,"app_version":"0.1.0","device_fingerprint":"f"}', field: 'device_name' },
  ];
  for (const refusal of refusals) {
    it(`refuses a body ${refusal.name} with 422 naming the field`, async () => {
      const device = await newAccountWithDevice(service);
      const answer = await service.call('POST', '/api/v1/remote/devices/register', { token: device.token, raw: refusal.body });
      assert.equal(answer.status, 422, answer.text);
      assert.match(answer.body.error.details.message, new RegExp(refusal.field));
    });
  }

  it('replaces the earlier device of the same installation', async () => {
    const first = await newAccountWithDevice(service);
    const second = await registerDevice(service, first.token, first.fingerprint);
    assert.notEqual(second.id, first.id);
    assert.equal((await remote(service, 'POST', 'devices/current', first)).status, 403);
    const list = await service.call('GET', '/api/v1/remote/devices', { token: first.token });
    assert.deepEqual(list.body.items.map((item: { public_device_id: string }) => item.public_device_id), [second.id]);
  });
});

describe('device proof', () => {
  it('verifies through devices/current with a DeviceOut of twelve keys', async () => {
    const device = await newAccountWithDevice(service);
    const answer = await remote(service, 'POST', 'devices/current', device);
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual(Object.keys(answer.body), DEVICE_OUT_KEYS);
    assert.equal(answer.body.public_device_id, device.id);
    assert.equal(answer.body.status, 'active');
  });

  it('is refused with a wrong secret or for another account', async () => {
    const device = await newAccountWithDevice(service);
    const stranger = await newAccountWithDevice(service);
    const attempts = [
      { token: device.token, body: { ...proofOf(device), registration_secret: `${device.secret}x` } },
      { token: stranger.token, body: proofOf(device) },
      { token: device.token, body: { ...proofOf(device), public_device_id: '999999999' } },
    ];
    for (const attempt of attempts) {
      const answer = await service.call('POST', '/api/v1/remote/devices/current', { token: attempt.token, json: attempt.body });
      assert.equal(answer.status, 403, answer.text);
      assert.equal(answer.body.error.details.code, 'device_proof_invalid');
    }
  });
});

describe('heartbeat and presence', () => {
  it('records the heartbeat and shows the device offline once heartbeats stop', async () => {
    const local = await startInstance();
    try {
      const host = await newAccountWithDevice(local);
      const viewer = await newAccountWithDevice(local);
      const lookup = () => local.call('GET', `/api/v1/remote/devices/lookup/${host.id}`, { token: viewer.token });
      assert.equal((await lookup()).body.availability, 'online');

      await local.admin('POST', '/clock/advance', { ms: 2 * 60 * 1000 });
      const offline = await lookup();
      assert.equal(offline.body.availability, 'offline');
      assert.equal(offline.body.may_request_connection, false);

      const beat = await remote(local, 'POST', `devices/${host.id}/heartbeat`, host);
      assert.equal(beat.status, 200, beat.text);
      assert.deepEqual(Object.keys(beat.body), DEVICE_OUT_KEYS);
      assert.equal(beat.body.presence, 'online');
      assert.ok(Date.parse(beat.body.last_seen_at) > Date.now() + 60_000, 'last_seen_at follows the service clock');
      assert.equal((await lookup()).body.may_request_connection, true);
    } finally {
      await local.stop();
    }
  });

  it('refuses a heartbeat whose path names another device than its proof', async () => {
    const device = await newAccountWithDevice(service);
    const other = await registerDevice(service, device.token);
    const answer = await remote(service, 'POST', `devices/${other.id}/heartbeat`, device);
    assert.equal(answer.status, 403);
    assert.equal(answer.body.error.details.code, 'device_mismatch');
  });
});

describe('device list and lookup', () => {
  it('lists the devices of the signed-in account only', async () => {
    const device = await newAccountWithDevice(service);
    const second = await registerDevice(service, device.token);
    await newAccountWithDevice(service);
    const answer = await service.call('GET', '/api/v1/remote/devices', { token: device.token });
    assert.equal(answer.status, 200);
    assert.deepEqual(Object.keys(answer.body), ['items', 'total']);
    assert.deepEqual(answer.body.items.map((item: { public_device_id: string }) => item.public_device_id), [device.id, second.id]);
    assert.equal(answer.body.total, 2);
  });

  it('describes a partner device with its account name', async () => {
    const host = await newAccountWithDevice(service, 'Grace');
    const viewer = await newAccountWithDevice(service);
    const answer = await service.call('GET', `/api/v1/remote/devices/lookup/${host.id}`, { token: viewer.token });
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual(answer.body, {
      public_device_id: host.id,
      account_name: 'Grace Host',
      device_name: 'Desk',
      platform: 'windows',
      availability: 'online',
      may_request_connection: true,
    });
  });

  for (const id of ['123', '000000000', '%20123456789', '']) {
    it(`answers 404 for the partner ID "${decodeURIComponent(id)}"`, async () => {
      const viewer = await newAccountWithDevice(service);
      const answer = await service.call('GET', `/api/v1/remote/devices/lookup/${id}`, { token: viewer.token });
      assert.equal(answer.status, 404);
      assert.equal(answer.body.error.details.code, 'device_not_found');
    });
  }
});

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startInstance, type Instance } from '../test-support/instance.js';
import { accessCodeOf, newPair, remote, validatedNonce, type Pair } from '../test-support/world.js';

let service: Instance;
before(async () => (service = await startInstance()));
after(() => service.stop());

const status = (pair: Pair) => remote(service, 'POST', 'passcodes/status', pair.host);
const validate = (s: Instance, pair: Pair, passcode: string) =>
  remote(s, 'POST', 'passcodes/validate', pair.controller, { passcode, target_public_device_id: pair.host.id });

describe('access codes', () => {
  it('start inactive, with every status key present', async () => {
    const answer = await status(await newPair(service));
    assert.equal(answer.status, 200, answer.text);
    assert.deepEqual(answer.body, { active: false, passcode: null, expires_at: null, locked_until: null });
  });

  it('are 8 unambiguous characters, shown again by the status until refreshed', async () => {
    const pair = await newPair(service);
    const generated = await remote(service, 'POST', 'passcodes', pair.host);
    assert.deepEqual(Object.keys(generated.body), ['passcode', 'expires_at']);
    assert.match(generated.body.passcode, /^[A-HJ-NP-Z2-9]{8}$/);
    assert.deepEqual((await status(pair)).body, { ...generated.body, active: true, locked_until: null });
    assert.equal((await remote(service, 'POST', 'passcodes', pair.host)).body.passcode, generated.body.passcode);

    const refreshed = await remote(service, 'POST', 'passcodes/refresh', pair.host);
    assert.notEqual(refreshed.body.passcode, generated.body.passcode);
    assert.equal((await validate(service, pair, generated.body.passcode)).body.valid, false);
    assert.equal((await validate(service, pair, refreshed.body.passcode)).body.valid, true);
  });

  it('stop working when revoked', async () => {
    const pair = await newPair(service);
    const passcode = await accessCodeOf(service, pair.host);
    const revoked = await remote(service, 'DELETE', 'passcodes/current', pair.host);
    assert.equal(revoked.status, 204);
    assert.equal((await status(pair)).body.active, false);
    assert.equal((await validate(service, pair, passcode)).body.valid, false);
  });

  it('are never written to the state file', async () => {
    const local = await startInstance();
    const pair = await newPair(local);
    const passcode = await accessCodeOf(local, pair.host);
    await local.stop();
    assert.ok(!readFileSync(join(local.dataDir, 'state.json'), 'utf8').includes(passcode));
  });

  it('expire after thirty minutes', async () => {
    const local = await startInstance();
    try {
      const pair = await newPair(local);
      const passcode = await accessCodeOf(local, pair.host);
      await local.admin('POST', '/clock/advance', { ms: 30 * 60 * 1000 });
      assert.equal((await remote(local, 'POST', 'passcodes/status', pair.host)).body.active, false);
      assert.equal((await validate(local, pair, passcode)).body.valid, false);
    } finally {
      await local.stop();
    }
  });
});

describe('access-code validation', () => {
  it('answers a nonce for the right code and none for a wrong one', async () => {
    const pair = await newPair(service);
    const passcode = await accessCodeOf(service, pair.host);
    const right = await validate(service, pair, passcode);
    assert.deepEqual(Object.keys(right.body), ['valid', 'authorization_nonce']);
    assert.equal(right.body.valid, true);
    assert.ok(right.body.authorization_nonce.length >= 32);
    assert.deepEqual((await validate(service, pair, passcode.toLowerCase())).body, { valid: false, authorization_nonce: null });
  });

  it('locks the code after five wrong tries, even against the right code, until the lock passes', async () => {
    const local = await startInstance();
    try {
      const pair = await newPair(local);
      const passcode = await accessCodeOf(local, pair.host);
      for (let i = 0; i < 5; i++) assert.equal((await validate(local, pair, 'WRONG000')).body.valid, false);
      const locked = await remote(local, 'POST', 'passcodes/status', pair.host);
      assert.ok(locked.body.locked_until, 'status names the lock');
      assert.equal((await validate(local, pair, passcode)).body.valid, false);
      await local.admin('POST', '/clock/advance', { ms: 5 * 60 * 1000 });
      assert.equal((await validate(local, pair, passcode)).body.valid, true);
    } finally {
      await local.stop();
    }
  });

  it('lifts the lock when the host refreshes its code', async () => {
    const pair = await newPair(service);
    await accessCodeOf(service, pair.host);
    for (let i = 0; i < 5; i++) await validate(service, pair, 'WRONG000');
    const fresh = await remote(service, 'POST', 'passcodes/refresh', pair.host);
    assert.equal((await validate(service, pair, fresh.body.passcode)).body.valid, true);
  });

  // A nonce vouches for the code it was validated against; what ends that code ends the nonce.
  const codeChanges = [
    { name: 'shown again unchanged', change: (pair: Pair) => remote(service, 'POST', 'passcodes', pair.host), opens: true },
    { name: 'refreshed', change: (pair: Pair) => remote(service, 'POST', 'passcodes/refresh', pair.host), opens: false },
    { name: 'revoked', change: (pair: Pair) => remote(service, 'DELETE', 'passcodes/current', pair.host), opens: false },
    {
      name: 'locked by wrong tries',
      change: async (pair: Pair) => {
        for (let i = 0; i < 5; i++) await validate(service, pair, 'WRONG000');
      },
      opens: false,
    },
  ];
  for (const { name, change, opens } of codeChanges) {
    it(`${opens ? 'keeps' : 'ends'} a validated nonce when the code is ${name}`, async () => {
      const pair = await newPair(service);
      const nonce = await validatedNonce(service, pair);
      await change(pair);
      const created = await remote(service, 'POST', 'requests', pair.controller, {
        authorization_nonce: nonce,
        requested_mode: 'desktop',
        requested_permissions: ['screen_view'],
        target_public_device_id: pair.host.id,
      });
      assert.equal(created.status, opens ? 201 : 403, created.text);
      if (!opens) assert.equal(created.body.error.details.code, 'authorization_invalid');
    });
  }

  it('refuses an unknown target and a device asking for itself', async () => {
    const pair = await newPair(service);
    const unknown = await remote(service, 'POST', 'passcodes/validate', pair.controller, { passcode: 'ABCDEFGH', target_public_device_id: '999999999' });
    assert.equal(unknown.status, 404);
    assert.equal(unknown.body.error.details.code, 'device_not_found');
    const self = await remote(service, 'POST', 'passcodes/validate', pair.host, { passcode: 'ABCDEFGH', target_public_device_id: pair.host.id });
    assert.equal(self.status, 422);
  });
});

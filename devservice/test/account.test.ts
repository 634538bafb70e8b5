import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startInstance, type Instance } from '../test-support/instance.js';
import { eventually } from '../test-support/patience.js';
import { logIn, PASSWORD, registerDevice, remote, signUp, signupBody } from '../test-support/world.js';

let service: Instance;
before(async () => (service = await startInstance()));
after(() => service.stop());

const refresh = (token: string) => service.call('POST', '/api/v1/auth/refresh', { json: { refresh_token: token } });
const devices = (token: string) => service.call('GET', '/api/v1/remote/devices', { token });

describe('sign-up', () => {
  it('creates an account that signs in with the e-mail in any letter case', async () => {
    const account = await signUp(service, { email: `Mixed.${Date.now()}@Example.com` });
    const tokens = await logIn(service, account.email.toUpperCase());
    assert.equal((await devices(tokens.access_token)).status, 200);
  });

  const refusals: { name: string; change: Partial<ReturnType<typeof signupBody>>; status: number; code: string }[] = [
    { name: 'an address without @', change: { email: 'no-at-sign.example.com' }, status: 422, code: 'validation_error' },
    { name: 'a blank first name', change: { first_name: '   ' }, status: 422, code: 'validation_error' },
    { name: 'a password of 7 characters', change: { password: 'Ab1!xyz' }, status: 422, code: 'validation_error' },
    { name: 'a password without a symbol', change: { password: 'Abcdefg1' }, status: 422, code: 'validation_error' },
    { name: 'a password without a capital', change: { password: 'abcdef1!' }, status: 422, code: 'validation_error' },
    { name: 'an otp channel other than email', change: { otp_channel: 'sms' }, status: 422, code: 'validation_error' },
    { name: 'a role other than client', change: { role: 'admin' }, status: 422, code: 'validation_error' },
  ];
  for (const refusal of refusals) {
    it(`refuses ${refusal.name} with a message the app can show`, async () => {
      const answer = await service.call('POST', '/api/v1/auth/signup', { json: { ...signupBody(refusal.change) } });
      assert.equal(answer.status, refusal.status, answer.text);
      assert.equal(answer.body.error.details.code, refusal.code);
      assert.match(answer.body.error.details.message, /\w+.*\./);
    });
  }

  it('refuses a second account for the same address, whatever its letter case', async () => {
    const first = await signUp(service);
    const answer = await service.call('POST', '/api/v1/auth/signup', { json: { ...signupBody({ email: first.email.toUpperCase() }) } });
    assert.equal(answer.status, 409);
    assert.equal(answer.body.error.details.code, 'email_taken');
  });
});

describe('sign-in', () => {
  it('answers 401 alike for a wrong password and an unknown address', async () => {
    const account = await signUp(service);
    for (const [email, password] of [
      [account.email, 'Wr0ng-password!'],
      [`nobody-${Date.now()}@example.com`, PASSWORD],
    ] as const) {
      const answer = await service.call('POST', '/api/v1/auth/login', { form: [['username', email], ['password', password]] });
      assert.equal(answer.status, 401);
      assert.equal(answer.body.error.details.code, 'invalid_credentials');
    }
  });

  it('answers a token reply of access_token, refresh_token and token_type', async () => {
    const account = await signUp(service);
    const tokens = await logIn(service, account.email);
    assert.deepEqual(Object.keys(tokens), ['access_token', 'refresh_token', 'token_type']);
  });
});

describe('refresh tokens', () => {
  it('rotate: each refresh answers a new pair and the new access token works', async () => {
    const account = await signUp(service);
    const first = await logIn(service, account.email);
    const second = await refresh(first.refresh_token);
    assert.equal(second.status, 200, second.text);
    assert.notEqual(second.body.refresh_token, first.refresh_token);
    assert.notEqual(second.body.access_token, first.access_token);
    assert.equal((await devices(second.body.access_token)).status, 200);
    assert.equal((await refresh(second.body.refresh_token)).status, 200);
  });

  it('end the whole sign-in when a rotated token comes back', async () => {
    const account = await signUp(service);
    const first = await logIn(service, account.email);
    const second = (await refresh(first.refresh_token)).body;
    const replay = await refresh(first.refresh_token);
    assert.equal(replay.status, 401);
    assert.equal(replay.body.error.details.code, 'refresh_token_reused');
    assert.equal((await refresh(second.refresh_token)).status, 401);
    assert.equal((await devices(second.access_token)).status, 401);
  });

  it('leave other sign-ins of the account alone when one is ended', async () => {
    const account = await signUp(service);
    const kept = await logIn(service, account.email);
    const ended = await logIn(service, account.email);
    await refresh(ended.refresh_token);
    await refresh(ended.refresh_token);
    assert.equal((await refresh(kept.refresh_token)).status, 200);
  });

  it('are refused when unknown', async () => {
    const answer = await refresh('not-a-token');
    assert.equal(answer.status, 401);
    assert.equal(answer.body.error.details.code, 'invalid_refresh_token');
  });
});

describe('access tokens', () => {
  it('expire after an hour', async () => {
    const local = await startInstance();
    try {
      const account = await signUp(local);
      const tokens = await logIn(local, account.email);
      await local.admin('POST', '/clock/advance', { ms: 61 * 60 * 1000 });
      const answer = await local.call('GET', '/api/v1/remote/devices', { token: tokens.access_token });
      assert.equal(answer.status, 401);
      assert.equal(answer.body.error.details.code, 'token_expired');
      assert.equal((await local.call('POST', '/api/v1/auth/refresh', { json: { refresh_token: tokens.refresh_token } })).status, 200);
    } finally {
      await local.stop();
    }
  });
});

describe('sign-out', () => {
  it('ends the refresh token and the access tokens of that sign-in', async () => {
    const account = await signUp(service);
    const tokens = await logIn(service, account.email);
    const answer = await service.call('POST', '/api/v1/auth/logout', { json: { refresh_token: tokens.refresh_token } });
    assert.equal(answer.status, 204);
    assert.equal((await refresh(tokens.refresh_token)).status, 401);
    assert.equal((await devices(tokens.access_token)).status, 401);
  });

  it('succeeds for a token it does not know', async () => {
    const answer = await service.call('POST', '/api/v1/auth/logout', { json: { refresh_token: 'unknown' } });
    assert.equal(answer.status, 204);
  });
});

describe('saved state', () => {
  it('keeps accounts, sign-ins and devices across a restart and holds no secret in the clear', async () => {
    const first = await startInstance();
    const account = await signUp(first);
    const tokens = await logIn(first, account.email);
    const device = await registerDevice(first, tokens.access_token);
    await first.stop();

    const state = readFileSync(join(first.dataDir, 'state.json'), 'utf8');
    for (const secret of [PASSWORD, tokens.access_token, tokens.refresh_token, device.secret]) {
      assert.ok(!state.includes(secret), 'a secret reached the state file');
    }

    const second = await startInstance({ dataDir: first.dataDir });
    try {
      await logIn(second, account.email);
      assert.equal((await remote(second, 'POST', 'devices/current', device)).status, 200);
      const rotated = await second.call('POST', '/api/v1/auth/refresh', { json: { refresh_token: tokens.refresh_token } });
      assert.equal(rotated.status, 200);
    } finally {
      await second.stop();
    }
  });

  it('saves a change shortly after it is made, without a shutdown', async () => {
    const account = await signUp(service);
    const statePath = join(service.dataDir, 'state.json');
    const saved = () => existsSync(statePath) && readFileSync(statePath, 'utf8').includes(account.email.toLowerCase());
    await eventually('the sign-up in the state file', saved);
  });
});

describe('sign-in rate limit', () => {
  const attempt = (s: Instance, email: string, password: string) =>
    s.call('POST', '/api/v1/auth/login', { form: [['username', email], ['password', password]] });

  it('answers 429 with the error body once an account used up its attempts, until the window passes', async () => {
    const local = await startInstance({ args: ['--sign-in-attempts', '3'] });
    try {
      const account = await signUp(local);
      const other = await signUp(local);
      for (let i = 0; i < 3; i++) assert.equal((await attempt(local, account.email, 'Wr0ng-password!')).status, 401);
      // The right password does not get through either, and the letter case of the address does not matter.
      const limited = await attempt(local, account.email.toUpperCase(), PASSWORD);
      assert.equal(limited.status, 429, limited.text);
      assert.equal(limited.body.error.details.code, 'too_many_sign_in_attempts');
      assert.match(limited.body.error.details.message, /Too many sign-in attempts/);
      assert.equal((await attempt(local, other.email, PASSWORD)).status, 200, 'another account is not limited');
      await local.admin('POST', '/clock/advance', { ms: 60_000 });
      assert.equal((await attempt(local, account.email, PASSWORD)).status, 200);
    } finally {
      await local.stop();
    }
  });

  it('counts attempts for an address without an account alike', async () => {
    const local = await startInstance({ args: ['--sign-in-attempts', '1'] });
    try {
      const email = `nobody-${Date.now()}@example.com`;
      assert.equal((await attempt(local, email, PASSWORD)).status, 401);
      assert.equal((await attempt(local, email, PASSWORD)).status, 429);
    } finally {
      await local.stop();
    }
  });
});

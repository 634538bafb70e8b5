import assert from 'node:assert/strict';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { freshDir, startInstance, type Instance } from '../test-support/instance.js';
import { logIn, newAccountWithDevice, signUp, type Device } from '../test-support/world.js';

let service: Instance;
let device: Device;
before(async () => {
  service = await startInstance();
  device = await newAccountWithDevice(service);
});
after(() => service.stop());

const current = (raw: string | Buffer) => service.call('POST', '/api/v1/remote/devices/current', { token: device.token, raw });

describe('bad request bodies get a clear error and change nothing', () => {
  const bodies: { name: string; raw: string; status: number; code: string }[] = [
    { name: 'malformed JSON', raw: '{"public_device_id":', status: 400, code: 'invalid_json' },
    { name: 'an empty body', raw: '', status: 400, code: 'invalid_json' },
    { name: 'a JSON array', raw: '[]', status: 422, code: 'validation_error' },
    { name: 'a number for a text', raw: '{"public_device_id":123,"registration_secret":"x"}', status: 422, code: 'validation_error' },
    { name: 'a missing key', raw: '{"public_device_id":"123"}', status: 422, code: 'validation_error' },
  ];
  for (const body of bodies) {
    it(`${body.name}: ${body.status} ${body.code}`, async () => {
      const answer = await current(body.raw);
      assert.equal(answer.status, body.status, answer.text);
      assert.equal(answer.body.error.details.code, body.code);
    });
  }

  it('an oversized body: 413, and the service goes on', async () => {
    const answer = await current(Buffer.alloc(2 * 1024 * 1024, 'a'));
    assert.equal(answer.status, 413);
    assert.equal(answer.body.error.details.code, 'payload_too_large');
    assert.equal((await current(`{"public_device_id":"${device.id}","registration_secret":"${device.secret}"}`)).status, 200);
  });

  it('an unknown path or method: 404 and 405', async () => {
    assert.equal((await service.call('GET', '/api/v1/remote/unknown', { token: device.token })).status, 404);
    const wrongMethod = await service.call('DELETE', '/api/v1/remote/devices', { token: device.token });
    assert.equal(wrongMethod.status, 405);
  });

  it('plain text on the TLS port: the connection ends, the service goes on', async () => {
    await new Promise<void>((resolve) => {
      const socket = connect(service.port, '127.0.0.1', () => socket.end('GET / HTTP/1.1\r\n\r\n'));
      socket.on('close', () => resolve());
      socket.on('error', () => resolve());
    });
    assert.equal((await service.call('GET', '/api/v1/remote/devices', { token: device.token })).status, 200);
  });
});

describe('an unreadable state file', () => {
  it('is moved aside, kept whole, and the service starts empty', async () => {
    const dataDir = freshDir();
    const first = await startInstance({ dataDir });
    const account = await signUp(first);
    await first.stop();
    const broken = readFileSync(join(dataDir, 'state.json'), 'utf8').slice(0, 40);
    writeFileSync(join(dataDir, 'state.json'), broken);

    const second = await startInstance({ dataDir });
    try {
      assert.match(second.stderr(), /could not be read; it was moved to/);
      const setAside = readdirSync(dataDir).find((name) => name.startsWith('state.unreadable-'));
      assert.ok(setAside, 'the unreadable file is kept');
      assert.equal(readFileSync(join(dataDir, setAside), 'utf8'), broken);
      const login = await second.call('POST', '/api/v1/auth/login', { form: [['username', account.email], ['password', 'Str0ng-Passw0rd!']] });
      assert.equal(login.status, 401);
      const again = await signUp(second, { email: account.email });
      await logIn(second, again.email);
    } finally {
      await second.stop();
    }
  });
});

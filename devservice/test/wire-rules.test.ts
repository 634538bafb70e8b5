import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startInstance, type CallOptions, type Instance } from '../test-support/instance.js';
import { logIn, newAccountWithDevice, registrationBody, signUp, type Device } from '../test-support/world.js';

let strict: Instance;
let lenient: Instance;
let device: Device;
let email: string;
let lenientDevice: Device;

before(async () => {
  [strict, lenient] = await Promise.all([startInstance({ strict: true }), startInstance({ strict: false })]);
  device = await newAccountWithDevice(strict);
  email = (await signUp(strict)).email;
  lenientDevice = await newAccountWithDevice(lenient);
});
after(() => Promise.all([strict.stop(), lenient.stop()]));

interface Case {
  name: string;
  method: string;
  path: string;
  options: (device: Device) => CallOptions;
  rule: RegExp;
}

const proofText = (d: Device) => `{"public_device_id":"${d.id}","registration_secret":"${d.secret}"}`;
const form = (): [string, string][] => [['username', email], ['password', 'Whatever-1']];

const cases: Case[] = [
  {
    name: 'a request without a user agent',
    method: 'POST',
    path: '/api/v1/auth/login',
    options: () => ({ form: form(), headers: { 'user-agent': undefined } }),
    rule: /user agent/,
  },
  {
    name: 'a request with a foreign user agent',
    method: 'GET',
    path: '/api/v1/remote/devices',
    options: (d) => ({ token: d.token, headers: { 'user-agent': 'curl/8.0' } }),
    rule: /user agent/,
  },
  {
    name: 'a GET with a body',
    method: 'GET',
    path: '/api/v1/remote/devices',
    options: (d) => ({ token: d.token, raw: '{}' }),
    rule: /no body and no Content-Type/,
  },
  {
    name: 'a GET with a Content-Type',
    method: 'GET',
    path: '/api/v1/remote/sessions',
    options: (d) => ({ token: d.token, headers: { 'content-type': 'application/json' } }),
    rule: /no body and no Content-Type/,
  },
  {
    name: 'a POST without a body that carries one',
    method: 'POST',
    path: '/api/v1/remote/recovery/nonce',
    options: (d) => ({ token: d.token, raw: '{}' }),
    rule: /no body and no Content-Type/,
  },
  {
    name: 'a JSON body sent as text/plain',
    method: 'POST',
    path: '/api/v1/remote/devices/current',
    options: (d) => ({ token: d.token, raw: proofText(d), headers: { 'content-type': 'text/plain' } }),
    rule: /Content-Type application\/json/,
  },
  {
    name: 'the sign-in form sent as JSON',
    method: 'POST',
    path: '/api/v1/auth/login',
    options: () => ({ raw: JSON.stringify({ password: 'x', username: email }) }),
    rule: /x-www-form-urlencoded/,
  },
  {
    name: 'the sign-in form with its fields swapped',
    method: 'POST',
    path: '/api/v1/auth/login',
    options: () => ({ form: [form()[1]!, form()[0]!] }),
    rule: /username and password, in this order/,
  },
  {
    name: 'the sign-in form without its password',
    method: 'POST',
    path: '/api/v1/auth/login',
    options: () => ({ form: [form()[0]!] }),
    rule: /username and password, in this order/,
  },
  {
    name: 'a remote request without a bearer token',
    method: 'GET',
    path: '/api/v1/remote/devices',
    options: () => ({}),
    rule: /Authorization: Bearer/,
  },
  {
    name: 'a remote request with another authorisation scheme',
    method: 'GET',
    path: '/api/v1/remote/devices',
    options: (d) => ({ headers: { authorization: `Token ${d.token}` } }),
    rule: /Authorization: Bearer/,
  },
  {
    name: 'an account request with an Authorization header',
    method: 'POST',
    path: '/api/v1/auth/refresh',
    options: (d) => ({ token: d.token, json: { refresh_token: 'x' } }),
    rule: /no Authorization header/,
  },
  {
    name: 'body keys out of ascending byte order',
    method: 'POST',
    path: '/api/v1/remote/devices/current',
    options: (d) => ({ token: d.token, raw: `{"registration_secret":"${d.secret}","public_device_id":"${d.id}"}` }),
    rule: /ascending byte order/,
  },
  {
    name: 'a registration body with its keys sorted instead of declared',
    method: 'POST',
    path: '/api/v1/remote/devices/register',
    options: (d) => ({
      token: d.token,
      raw: '{"app_version":"0.1.0","device_fingerprint":"f","device_name":"n","platform":"windows","platform_version":null}',
    }),
    rule: /declared order/,
  },
  {
    name: 'a body with white space between tokens',
    method: 'POST',
    path: '/api/v1/remote/devices/current',
    options: (d) => ({ token: d.token, raw: `{"public_device_id": "${d.id}", "registration_secret": "${d.secret}"}` }),
    rule: /compact/,
  },
  {
    name: 'a body with a key twice',
    method: 'POST',
    path: '/api/v1/remote/devices/current',
    options: (d) => ({ token: d.token, raw: `{"public_device_id":"${d.id}","public_device_id":"${d.id}","registration_secret":"${d.secret}"}` }),
    rule: /at most once/,
  },
  {
    name: 'a body with a key of another request',
    method: 'POST',
    path: '/api/v1/remote/devices/current',
    options: (d) => ({ token: d.token, json: { publicDeviceId: d.id, public_device_id: d.id, registration_secret: d.secret } }),
    rule: /unexpected key publicDeviceId/,
  },
  {
    name: 'a path with a query',
    method: 'GET',
    path: '/api/v1/remote/devices?page=2',
    options: (d) => ({ token: d.token }),
    rule: /no query/,
  },
  {
    name: 'a path parameter encoded with lower-case hex digits',
    method: 'GET',
    path: '/api/v1/remote/devices/lookup/12%2f3',
    options: (d) => ({ token: d.token }),
    rule: /percent-encoded/,
  },
  {
    name: 'a request asking for a compressed answer',
    method: 'GET',
    path: '/api/v1/remote/devices',
    options: (d) => ({ token: d.token, headers: { 'accept-encoding': 'gzip' } }),
    rule: /compression/,
  },
];

describe('strict mode refuses a request that breaks a wire rule', () => {
  for (const c of cases) {
    it(`${c.name}: 400 naming the rule`, async () => {
      const answer = await strict.call(c.method, c.path, c.options(device));
      assert.equal(answer.status, 400, answer.text);
      assert.equal(answer.body.error.details.code, 'wire_rule_violated');
      assert.match(answer.body.error.details.message, c.rule);
    });
  }

  it('accepts the same requests when they follow the rules', async () => {
    const tokens = await logIn(strict, email, 'Str0ng-Passw0rd!');
    assert.ok(tokens.access_token);
    const current = await strict.call('POST', '/api/v1/remote/devices/current', { token: device.token, raw: proofText(device) });
    assert.equal(current.status, 200, current.text);
    const registered = await strict.call('POST', '/api/v1/remote/devices/register', { token: device.token, raw: registrationBody('fp-declared') });
    assert.equal(registered.status, 200, registered.text);
  });
});

describe('lenient mode', () => {
  const accepted: Case[] = cases.filter((c) => /user agent|ascending|compact|declared|unexpected key/.test(c.rule.source));
  for (const c of accepted) {
    it(`lets ${c.name} through`, async () => {
      const answer = await lenient.call(c.method, c.path, c.options(lenientDevice));
      assert.notEqual(answer.status, 400, answer.text);
    });
  }

  it('answers a missing bearer token with 401', async () => {
    const answer = await lenient.call('GET', '/api/v1/remote/devices');
    assert.equal(answer.status, 401);
  });
});

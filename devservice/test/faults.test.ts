import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { afterEach, after, before, describe, it } from 'node:test';
import { WebSocket } from 'ws';
import { startInstance, type Instance } from '../test-support/instance.js';
import { approvedSession, authenticated, newAccountWithDevice, ticketFor, type Device } from '../test-support/world.js';

let service: Instance;
let device: Device;
let ca: Buffer;
before(async () => {
  service = await startInstance();
  ca = readFileSync(service.caFile);
  device = await newAccountWithDevice(service);
});
afterEach(() => service.admin('DELETE', '/faults'));
after(() => service.stop());

const DEVICES = '/api/v1/remote/devices';
const listDevices = () => service.call('GET', DEVICES, { token: device.token });
const addFault = async (fault: Record<string, unknown>) => {
  const answer = await service.admin('POST', '/faults', fault);
  assert.equal(answer.status, 201, answer.text);
};

describe('fault switches on the API', () => {
  it('answer a chosen status and JSON body for the chosen number of requests', async () => {
    const body = { error: { details: { code: 'maintenance', message: 'Down for a moment' } } };
    await addFault({ path: DEVICES, status: 503, body, times: 1 });
    const faulted = await listDevices();
    assert.equal(faulted.status, 503);
    assert.deepEqual(faulted.body, body);
    assert.equal((await listDevices()).status, 200);
  });

  it('answer a body that is not JSON', async () => {
    await addFault({ path: DEVICES, status: 200, text: '{"items":[' });
    const answer = await listDevices();
    assert.equal(answer.status, 200);
    assert.equal(answer.text, '{"items":[');
  });

  it('apply only to their method when one is named', async () => {
    await addFault({ path: DEVICES, method: 'post', status: 500 });
    assert.equal((await listDevices()).status, 200);
  });

  it('delay the answer and then answer normally', async () => {
    await addFault({ path: DEVICES, delay_ms: 300, times: 1 });
    const started = performance.now();
    const answer = await listDevices();
    assert.ok(performance.now() - started >= 290, 'answered too early');
    assert.equal(answer.status, 200);
  });

  it('drop the connection without an answer', async () => {
    await addFault({ path: DEVICES, drop: true, times: 1 });
    await assert.rejects(listDevices(), /socket hang up|ECONNRESET/);
    assert.equal((await listDevices()).status, 200);
  });

  it('drop a signalling upgrade', async () => {
    await addFault({ path: '/api/v1/remote/signaling', drop: true, times: 1 });
    const socket = new WebSocket(`wss://127.0.0.1:${service.port}/api/v1/remote/signaling`, { ca });
    await new Promise<void>((resolve) => socket.once('error', () => resolve()));
  });

  it('are refused when they describe nothing to do', async () => {
    for (const fault of [{ path: DEVICES }, { status: 500 }, { path: DEVICES, status: 99 }, { path: DEVICES, body: {}, text: 'x', status: 500 }]) {
      const answer = await service.admin('POST', '/faults', fault);
      assert.equal(answer.status, 400, JSON.stringify(fault));
    }
  });
});

describe('signalling switches', () => {
  it('inject a message into one side and close one side', async () => {
    const { sessionId, host, controller } = await approvedSession(service);
    const hostSocket = await authenticated(service, ca, await ticketFor(service, sessionId, host));
    const controllerSocket = await authenticated(service, ca, await ticketFor(service, sessionId, controller));
    const update = { type: 'permission_update', session_id: sessionId, payload: { granted_permissions: ['screen_view'] } };
    assert.equal((await service.admin('POST', '/signaling/send', { session_id: sessionId, role: 'controller', message: update })).status, 204);
    assert.deepEqual(await controllerSocket.next(), update);

    const closed = await service.admin('POST', '/signaling/close', { session_id: sessionId, role: 'host', code: 4001, reason: 'test' });
    assert.equal(closed.status, 204);
    assert.deepEqual(await hostSocket.closed, { code: 4001, reason: 'test' });
    assert.equal((await controllerSocket.next()).type, 'disconnect');
    controllerSocket.close();
  });

  it('answer 404 for a side that is not connected', async () => {
    const answer = await service.admin('POST', '/signaling/send', { session_id: 'none', role: 'host', message: { type: 'error' } });
    assert.equal(answer.status, 404);
  });
});

describe('request log', () => {
  it('lists what the service was asked, without secrets', async () => {
    await service.admin('DELETE', '/requests');
    await listDevices();
    await service.call('GET', '/api/v1/remote/nowhere', { token: device.token });
    const log = await service.admin('GET', '/requests');
    assert.deepEqual(log.body, [
      { method: 'GET', path: DEVICES, status: 200, error_code: null },
      { method: 'GET', path: '/api/v1/remote/nowhere', status: 404, error_code: 'not_found' },
    ]);
  });
});

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { WebSocket } from 'ws';
import { startInstance, type Instance } from '../test-support/instance.js';
import { eventually } from '../test-support/patience.js';
import {
  approvedSession,
  authenticated,
  relayed,
  remote,
  SignalingClient,
  ticketFor,
  type Device,
} from '../test-support/world.js';

let service: Instance;
let ca: Buffer;
before(async () => {
  service = await startInstance();
  ca = readFileSync(service.caFile);
});
after(() => service.stop());

interface Live {
  sessionId: string;
  host: Device;
  controller: Device;
  hostSocket: SignalingClient;
  controllerSocket: SignalingClient;
}

async function liveSession(): Promise<Live> {
  const session = await approvedSession(service);
  const hostSocket = await authenticated(service, ca, await ticketFor(service, session.sessionId, session.host));
  const controllerSocket = await authenticated(service, ca, await ticketFor(service, session.sessionId, session.controller));
  return { ...session, hostSocket, controllerSocket };
}

const offer = (sessionId: string) => relayed('session_offer', sessionId, { sdp: 'v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\n' });

async function assertNothingArrives(client: SignalingClient): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 150));
  assert.equal(client.pending(), 0);
}

describe('authentication', () => {
  it('answers authenticated, bound to the session, the role and the grants', async () => {
    const { sessionId, controller } = await approvedSession(service, ['screen_view']);
    const client = await SignalingClient.open(service, ca);
    client.send({ ticket: await ticketFor(service, sessionId, controller), type: 'authenticate' });
    assert.deepEqual(await client.next(), {
      type: 'authenticated',
      session_id: sessionId,
      peer_role: 'controller',
      granted_permissions: ['screen_view'],
    });
    client.close();
  });

  async function refusal(ticket: string): Promise<{ message: any; close: { code: number; reason: string } }> {
    const client = await SignalingClient.open(service, ca);
    client.send({ ticket, type: 'authenticate' });
    return { message: await client.next(), close: await client.closed };
  }

  it('refuses an unknown ticket with an error and closes', async () => {
    const { message, close } = await refusal('not-a-ticket');
    assert.equal(message.type, 'error');
    assert.equal(message.payload.code, 'ticket_invalid');
    assert.equal(close.code, 4401);
  });

  it('takes each ticket once', async () => {
    const { sessionId, host } = await approvedSession(service);
    const ticket = await ticketFor(service, sessionId, host);
    (await authenticated(service, ca, ticket)).close();
    assert.equal((await refusal(ticket)).message.payload.code, 'ticket_invalid');
  });

  it('refuses a ticket once its session has ended', async () => {
    const { sessionId, host } = await approvedSession(service);
    const ticket = await ticketFor(service, sessionId, host);
    await remote(service, 'POST', `sessions/${sessionId}/disconnect`, host, { end_reason: 'done' });
    assert.equal((await refusal(ticket)).message.payload.code, 'ticket_invalid');
  });

  it('refuses an expired ticket', async () => {
    const local = await startInstance();
    try {
      const localCa = readFileSync(local.caFile);
      const { sessionId, host } = await approvedSession(local);
      const ticket = await ticketFor(local, sessionId, host);
      await local.admin('POST', '/clock/advance', { ms: 61_000 });
      const client = await SignalingClient.open(local, localCa);
      client.send({ ticket, type: 'authenticate' });
      assert.equal((await client.next()).payload.code, 'ticket_invalid');
    } finally {
      await local.stop();
    }
  });

  it('strict mode refuses an upgrade with an Authorization header or a subprotocol', async () => {
    // Each refusal is awaited from the moment its socket exists: both can answer before either is awaited.
    const refusedStatus = (socket: WebSocket) =>
      new Promise<number>((resolve) => socket.once('unexpected-response', (_request, response) => resolve(response.statusCode ?? 0)));
    const statuses = await Promise.all([
      refusedStatus(new WebSocket(`wss://127.0.0.1:${service.port}/api/v1/remote/signaling`, { ca, headers: { authorization: 'Bearer x' } })),
      refusedStatus(new WebSocket(`wss://127.0.0.1:${service.port}/api/v1/remote/signaling`, 'brenvoly', { ca })),
    ]);
    assert.deepEqual(statuses, [400, 400]);
  });

  it('refuses a first frame that is not an authenticate message', async () => {
    for (const frame of ['hello', '{"type":"heartbeat"}', '[1,2]']) {
      const client = await SignalingClient.open(service, ca);
      client.send(frame);
      assert.equal((await client.next()).payload.code, 'authentication_required');
      assert.equal((await client.closed).code, 4401);
    }
  });
});

describe('relay', () => {
  it('pairs the host and the controller of a session and passes messages both ways unchanged', async () => {
    const live = await liveSession();
    const text = offer(live.sessionId);
    live.controllerSocket.send(text);
    assert.deepEqual(await live.hostSocket.next(), JSON.parse(text));
    const answer = relayed('session_answer', live.sessionId, { sdp: 'v=0\r\n' });
    live.hostSocket.send(answer);
    assert.deepEqual(await live.controllerSocket.next(), JSON.parse(answer));
    const candidate = relayed('ice_candidate', live.sessionId, { candidate: '', sdpMid: '0', sdpMLineIndex: 0, usernameFragment: null });
    live.hostSocket.send(candidate);
    assert.deepEqual(await live.controllerSocket.next(), JSON.parse(candidate));
    live.hostSocket.close();
    live.controllerSocket.close();
  });

  it('marks the session connected and both devices in_session while both sides are there', async () => {
    const live = await liveSession();
    const [session] = (await service.call('GET', '/api/v1/remote/sessions', { token: live.host.token })).body;
    assert.equal(session.status, 'connected');
    assert.ok(session.started_at);
    const lookup = await service.call('GET', `/api/v1/remote/devices/lookup/${live.host.id}`, { token: live.controller.token });
    assert.equal(lookup.body.availability, 'in_session');
    assert.equal(lookup.body.may_request_connection, false);
    live.controllerSocket.close();
    await live.hostSocket.next();
    const [after] = (await service.call('GET', '/api/v1/remote/sessions', { token: live.host.token })).body;
    assert.equal(after.status, 'reconnecting');
    live.hostSocket.close();
  });

  it('keeps heartbeats to itself', async () => {
    const live = await liveSession();
    live.controllerSocket.send(JSON.stringify({ payload: {}, session_id: live.sessionId, type: 'heartbeat' }));
    await assertNothingArrives(live.hostSocket);
    await assertNothingArrives(live.controllerSocket);
    live.hostSocket.close();
    live.controllerSocket.close();
  });

  it('answers peer_offline while the other side is absent', async () => {
    const { sessionId, controller } = await approvedSession(service);
    const client = await authenticated(service, ca, await ticketFor(service, sessionId, controller));
    client.send(offer(sessionId));
    const reply = await client.next();
    assert.equal(reply.type, 'error');
    assert.equal(reply.session_id, sessionId);
    assert.equal(reply.payload.code, 'peer_offline');
    client.close();
  });

  it('tells the other side with a disconnect when one side leaves', async () => {
    const live = await liveSession();
    live.hostSocket.close();
    assert.deepEqual(await live.controllerSocket.next(), { type: 'disconnect', session_id: live.sessionId, payload: { reason: 'peer_left' } });
    live.controllerSocket.close();
  });

  it('sends no second disconnect after a side said goodbye itself', async () => {
    const live = await liveSession();
    const goodbye = JSON.stringify({ payload: { reason: 'client_cleanup' }, session_id: live.sessionId, type: 'disconnect' });
    live.hostSocket.send(goodbye);
    assert.deepEqual(await live.controllerSocket.next(), JSON.parse(goodbye));
    live.hostSocket.close();
    await live.hostSocket.closed;
    await assertNothingArrives(live.controllerSocket);
    live.controllerSocket.close();
  });

  it('closes both sides with a disconnect when the session is ended through the API', async () => {
    const live = await liveSession();
    await remote(service, 'POST', `sessions/${live.sessionId}/disconnect`, live.controller, { end_reason: 'controller_disconnect' });
    for (const socket of [live.hostSocket, live.controllerSocket]) {
      assert.deepEqual((await socket.next()).payload, { reason: 'controller_disconnect' });
      assert.equal((await socket.closed).code, 1000);
    }
  });

  it('replaces an earlier socket of the same side without telling the other side', async () => {
    const live = await liveSession();
    const second = await authenticated(service, ca, await ticketFor(service, live.sessionId, live.host));
    assert.equal((await live.hostSocket.closed).code, 4000);
    await assertNothingArrives(live.controllerSocket);
    live.controllerSocket.send(offer(live.sessionId));
    assert.equal((await second.next()).type, 'session_offer');
    second.close();
    live.controllerSocket.close();
  });
});

describe('bad frames', () => {
  it('answers a frame that is no signalling message with an error and keeps the socket', async () => {
    const live = await liveSession();
    for (const frame of ['not json', '{"type":1}', '"text"']) {
      live.controllerSocket.send(frame);
      assert.equal((await live.controllerSocket.next()).payload.code, 'invalid_message');
    }
    live.controllerSocket.send(offer(live.sessionId));
    assert.equal((await live.hostSocket.next()).type, 'session_offer');
    live.hostSocket.close();
    live.controllerSocket.close();
  });

  it('refuses a message for another session and relays nothing', async () => {
    const live = await liveSession();
    const other = await approvedSession(service);
    live.controllerSocket.send(offer(other.sessionId));
    const reply = await live.controllerSocket.next();
    assert.equal(reply.payload.code, 'session_mismatch');
    assert.equal(reply.session_id, live.sessionId);
    await assertNothingArrives(live.hostSocket);
    live.hostSocket.close();
    live.controllerSocket.close();
  });

  it('closes a socket that sends an oversized frame, and the service goes on', async () => {
    const live = await liveSession();
    live.controllerSocket.send(relayed('session_offer', live.sessionId, { sdp: `v=0${'a'.repeat(300 * 1024)}` }));
    assert.equal((await live.controllerSocket.closed).code, 1009);
    assert.equal((await live.hostSocket.next()).payload.reason, 'peer_left');
    const again = await authenticated(service, ca, await ticketFor(service, live.sessionId, live.controller));
    again.send(offer(live.sessionId));
    assert.equal((await live.hostSocket.next()).type, 'session_offer');
    again.close();
    live.hostSocket.close();
  });

  const strictFrames: { name: string; frame: (sessionId: string) => string; rule: RegExp }[] = [
    { name: 'keys of a relayed message in sorted order', frame: (id) => JSON.stringify({ payload: { sdp: 'v=0' }, session_id: id, type: 'session_offer' }), rule: /order type,session_id,payload/ },
    { name: 'a heartbeat in the relayed key order', frame: (id) => relayed('heartbeat', id, {}), rule: /order payload,session_id,type/ },
    { name: 'white space', frame: (id) => JSON.stringify(JSON.parse(offer(id)), null, 1), rule: /compact/ },
    { name: 'an SDP that does not begin with v=0', frame: (id) => relayed('session_answer', id, { sdp: 'v=1\r\n' }), rule: /begins with v=0/ },
    { name: 'a candidate over 8192 bytes', frame: (id) => relayed('ice_candidate', id, { candidate: 'c'.repeat(8193) }), rule: /8192/ },
    { name: 'a disconnect without a reason', frame: (id) => relayed('disconnect', id, {}), rule: /reason/ },
    { name: 'a payload that is no object', frame: (id) => relayed('session_offer', id, null), rule: /JSON object/ },
    { name: 'an unknown type', frame: (id) => relayed('offer', id, {}), rule: /signalling types/ },
  ];
  for (const c of strictFrames) {
    it(`strict mode answers ${c.name} with the rule and relays nothing`, async () => {
      const live = await liveSession();
      live.controllerSocket.send(c.frame(live.sessionId));
      const reply = await live.controllerSocket.next();
      assert.equal(reply.payload.code, 'wire_rule_violated');
      assert.match(reply.payload.message, c.rule);
      await assertNothingArrives(live.hostSocket);
      live.hostSocket.close();
      live.controllerSocket.close();
    });
  }

  it('strict mode refuses an authenticate message with its keys in another order', async () => {
    const { sessionId, host } = await approvedSession(service);
    const client = await SignalingClient.open(service, ca);
    client.send(`{"type":"authenticate","ticket":"${await ticketFor(service, sessionId, host)}"}`);
    const reply = await client.next();
    assert.equal(reply.payload.code, 'wire_rule_violated');
    assert.match(reply.payload.message, /ticket and type, in this order/);
  });
});

describe('only the service speaks for the service', () => {
  for (const type of ['error', 'permission_update']) {
    it(`refuses a ${type} sent by a peer instead of relaying it`, async () => {
      const live = await liveSession();
      const payload = type === 'error' ? { code: 'peer_offline' } : { granted_permissions: ['screen_view', 'remote_input'] };
      live.controllerSocket.send(relayed(type, live.sessionId, payload));
      const reply = await live.controllerSocket.next();
      assert.equal(reply.type, 'error');
      assert.equal(reply.payload.code, 'message_not_allowed');
      await assertNothingArrives(live.hostSocket);
      live.hostSocket.close();
      live.controllerSocket.close();
    });
  }

  it('changes the session grants when the service sends a permission_update', async () => {
    const live = await liveSession();
    const update = { type: 'permission_update', session_id: live.sessionId, payload: { granted_permissions: ['screen_view'] } };
    assert.equal((await service.admin('POST', '/signaling/send', { session_id: live.sessionId, role: 'host', message: update })).status, 204);
    assert.deepEqual(await live.hostSocket.next(), update);
    const [session] = (await service.call('GET', '/api/v1/remote/sessions', { token: live.host.token })).body;
    assert.deepEqual(session.granted_permissions, ['screen_view']);
    const ticket = await remote(service, 'POST', `sessions/${live.sessionId}/signaling-ticket`, live.controller);
    assert.deepEqual(ticket.body.granted_permissions, ['screen_view']);
    live.hostSocket.close();
    live.controllerSocket.close();
  });

  it('refuses a permission_update through the admin port that names unknown or repeated grants', async () => {
    const live = await liveSession();
    for (const granted of [['screen_view', 'screen_view'], ['root'], 'screen_view']) {
      const update = { type: 'permission_update', session_id: live.sessionId, payload: { granted_permissions: granted } };
      const answer = await service.admin('POST', '/signaling/send', { session_id: live.sessionId, role: 'host', message: update });
      assert.equal(answer.status, 400, JSON.stringify(granted));
    }
    const [session] = (await service.call('GET', '/api/v1/remote/sessions', { token: live.host.token })).body;
    assert.deepEqual(session.granted_permissions, ['screen_view', 'remote_input']);
    await assertNothingArrives(live.hostSocket);
    live.hostSocket.close();
    live.controllerSocket.close();
  });
});

describe('abandoned sessions', () => {
  // Each case on its own service, since it moves the clock.
  const sessionsOf = (s: Instance, device: Device) => s.call('GET', '/api/v1/remote/sessions', { token: device.token });

  it('end once neither side has been there for the presence window, and say so', async () => {
    const local = await startInstance();
    try {
      const { host, sessionId } = await approvedSession(local);
      // The service clock also runs in real time: the early look leaves room for a slow machine.
      await local.admin('POST', '/clock/advance', { ms: 50_000 });
      assert.equal((await sessionsOf(local, host)).body[0].status, 'authorizing');
      await local.admin('POST', '/clock/advance', { ms: 10_000 });
      const [session] = (await sessionsOf(local, host)).body;
      assert.equal(session.status, 'ended');
      assert.equal(session.end_reason, 'network_timeout');
      assert.ok(session.ended_at);
      const late = await remote(local, 'POST', `sessions/${sessionId}/signaling-ticket`, host);
      assert.equal(late.status, 409);
    } finally {
      await local.stop();
    }
  });

  it('stay open while one side holds its connection, and end a window after the last side left', async () => {
    const local = await startInstance();
    try {
      const localCa = readFileSync(local.caFile);
      const { host, sessionId } = await approvedSession(local);
      const socket = await authenticated(local, localCa, await ticketFor(local, sessionId, host));
      await local.admin('POST', '/clock/advance', { ms: 120_000 });
      assert.equal((await sessionsOf(local, host)).body[0].status, 'connecting');
      socket.close();
      await socket.closed;
      await local.admin('POST', '/clock/advance', { ms: 30_000 });
      assert.equal((await sessionsOf(local, host)).body[0].status, 'connecting');
      await local.admin('POST', '/clock/advance', { ms: 30_000 });
      assert.equal((await sessionsOf(local, host)).body[0].status, 'ended');
    } finally {
      await local.stop();
    }
  });
});

describe('silent peers', () => {
  // A time-out test: its own service with a short silence limit, pinging every 200 ms.
  const limitMs = 600;
  const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
  // A peer that froze or was cut off: it reads nothing more, so it answers no ping either.
  const freeze = (client: SignalingClient) => client.socket.pause();

  it('drops a peer that answers no ping, tells its partner, and the session is no longer connected', async () => {
    const local = await startInstance({ args: ['--signaling-peer-timeout-ms', String(limitMs)] });
    try {
      const localCa = readFileSync(local.caFile);
      const { sessionId, host, controller } = await approvedSession(local);
      const hostSocket = await authenticated(local, localCa, await ticketFor(local, sessionId, host));
      const controllerSocket = await authenticated(local, localCa, await ticketFor(local, sessionId, controller));
      freeze(controllerSocket);
      assert.deepEqual(await hostSocket.next(), { type: 'disconnect', session_id: sessionId, payload: { reason: 'peer_left' } });
      const [session] = (await local.call('GET', '/api/v1/remote/sessions', { token: host.token })).body;
      assert.equal(session.status, 'reconnecting');
      const lookup = await local.call('GET', `/api/v1/remote/devices/lookup/${host.id}`, { token: controller.token });
      assert.notEqual(lookup.body.availability, 'in_session');
      // The host answers the pings: it outlives several limits.
      await sleep(3 * limitMs);
      assert.equal(hostSocket.socket.readyState, WebSocket.OPEN);
      hostSocket.close();
    } finally {
      await local.stop();
    }
  });

  it('drops both sides once both are silent, and the session then ends like any abandoned one', async () => {
    const local = await startInstance({ args: ['--signaling-peer-timeout-ms', String(limitMs)] });
    try {
      const localCa = readFileSync(local.caFile);
      const { sessionId, host, controller } = await approvedSession(local);
      const sockets = [
        await authenticated(local, localCa, await ticketFor(local, sessionId, host)),
        await authenticated(local, localCa, await ticketFor(local, sessionId, controller)),
      ];
      sockets.forEach(freeze);
      const lookup = () => local.call('GET', `/api/v1/remote/devices/lookup/${host.id}`, { token: controller.token });
      assert.equal((await lookup()).body.availability, 'in_session');
      // The admin port can reach a side only while the service still holds its connection.
      const held = async (role: string) =>
        (await local.admin('POST', '/signaling/send', { session_id: sessionId, role, message: relayed('heartbeat', sessionId, {}) }))
          .status === 204;
      await eventually('both silent sides dropped', async () => !(await held('host')) && !(await held('controller')));
      assert.notEqual((await lookup()).body.availability, 'in_session');
      await local.admin('POST', '/clock/advance', { ms: 60_000 });
      const [session] = (await local.call('GET', '/api/v1/remote/sessions', { token: host.token })).body;
      assert.equal(session.status, 'ended');
      assert.equal(session.end_reason, 'network_timeout');
      sockets.forEach((socket) => socket.socket.terminate());
    } finally {
      await local.stop();
    }
  });
});

import { conflict, forbidden, notFound } from '../errors.js';
import { proof, text } from '../http/fields.js';
import { ascendingJson, noBody, ok, type RequestContext, type Route } from '../http/route.js';
import { POLICY } from '../policy.js';
import { digest, newSecret } from '../secrets.js';
import type { PeerRole, RemoteSession } from '../state.js';
import { provenDevice, signedInAccount } from './identity.js';
import { endSession, roleIn } from './lifecycle.js';
import { isOpen, sessionOut } from './records.js';

export const SIGNALING_PATH = '/api/v1/remote/signaling';

// The session named in the path, and the role in it of the device that proved itself.
function sessionOfDevice(context: RequestContext): { session: RemoteSession; role: PeerRole } {
  const device = provenDevice(context);
  const session = context.core.state.sessions.find((candidate) => candidate.id === context.params.sessionId);
  if (!session) throw notFound('session_not_found', 'No session has this id.');
  const role = roleIn(session, device.publicDeviceId);
  if (!role) throw forbidden('not_session_party', 'This device takes no part in the session.');
  return { session, role };
}

function accountDeviceIds(context: RequestContext): Set<string> {
  const account = signedInAccount(context);
  return new Set(
    context.core.state.devices.filter((device) => device.accountId === account.id).map((device) => device.publicDeviceId),
  );
}

export const sessionRoutes: Route[] = [
  {
    method: 'GET',
    path: '/api/v1/remote/sessions',
    auth: 'bearer',
    body: noBody,
    handle(context) {
      const mine = accountDeviceIds(context);
      const sessions = context.core.state.sessions.filter(
        (session) => mine.has(session.hostDeviceId) || mine.has(session.controllerDeviceId),
      );
      return ok(sessions.map(sessionOut));
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/sessions/:sessionId/disconnect',
    auth: 'bearer',
    body: ascendingJson([text('end_reason'), ...proof]),
    handle(context) {
      const { session } = sessionOfDevice(context);
      // Ending an ended session is not an error: both sides may end it at once.
      endSession(context.core, session, context.fields.end_reason as string, context.now);
      return ok(sessionOut(session));
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/sessions/revoke-all',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle(context) {
      provenDevice(context);
      const mine = accountDeviceIds(context);
      let revoked = 0;
      for (const session of context.core.state.sessions) {
        if (!mine.has(session.hostDeviceId) && !mine.has(session.controllerDeviceId)) continue;
        if (endSession(context.core, session, 'revoked', context.now) !== null) revoked += 1;
      }
      return ok({ revoked });
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/sessions/:sessionId/signaling-ticket',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle(context) {
      const { core, now } = context;
      const { session, role } = sessionOfDevice(context);
      if (!isOpen(session)) throw conflict('session_not_active', 'The session has ended.');
      const ticket = newSecret();
      const deviceId = role === 'host' ? session.hostDeviceId : session.controllerDeviceId;
      core.state.tickets.push({ digest: digest(ticket), sessionId: session.id, deviceId, role, expiresAt: now + POLICY.ticketTtlMs });
      if (session.status === 'authorizing') session.status = 'connecting';
      return ok({
        ticket,
        session_id: session.id,
        peer_role: role,
        granted_permissions: session.grantedPermissions,
        websocket_path: SIGNALING_PATH,
        ice_servers: core.iceServers.map((server) => ({
          urls: server.urls,
          username: server.username ?? null,
          credential: server.credential ?? null,
        })),
      });
    },
  },
];


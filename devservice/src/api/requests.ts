import { conflict, forbidden, notFound, validationFailed } from '../errors.js';
import { flag, nullableText, proof, text, texts } from '../http/fields.js';
import { ascendingJson, created, noBody, ok, type RequestContext, type Route } from '../http/route.js';
import { MODES, PERMISSIONS, POLICY } from '../policy.js';
import { digest, newId } from '../secrets.js';
import type { ConnectionRequest, RemoteSession } from '../state.js';
import { deviceById, provenDevice, signedInAccount } from './identity.js';
import { expireRequests } from './lifecycle.js';
import { requestOut } from './records.js';

function checkPermissions(field: string, permissions: string[], allowed: readonly string[]): void {
  const known = permissions.every((permission) => allowed.includes(permission));
  const distinct = new Set(permissions).size === permissions.length;
  if (permissions.length === 0 || !known || !distinct) {
    throw validationFailed(`The field ${field} must list distinct permissions from: ${allowed.join(', ')}.`);
  }
}

function pendingRequest(context: RequestContext): ConnectionRequest {
  expireRequests(context.core, context.now);
  const request = context.core.state.requests.find((candidate) => candidate.id === context.params.requestId);
  if (!request) throw notFound('request_not_found', 'No connection request has this id.');
  if (request.status !== 'pending') throw conflict('request_not_pending', `The connection request is already ${request.status}.`);
  return request;
}

function listFor(context: RequestContext, side: 'requesterDeviceId' | 'targetDeviceId') {
  const account = signedInAccount(context);
  const { core } = context;
  expireRequests(core, context.now);
  const requests = core.state.requests.filter((request) => deviceById(core, request[side])?.accountId === account.id);
  return ok(requests.map((request) => requestOut(core, request)));
}

// Decline is the host's answer, cancel the controller's withdrawal.
function answer(status: 'declined' | 'cancelled', side: 'targetDeviceId' | 'requesterDeviceId'): Route['handle'] {
  return (context) => {
    const device = provenDevice(context);
    const request = pendingRequest(context);
    if (request[side] !== device.publicDeviceId) {
      throw forbidden('not_request_party', `Only the ${side === 'targetDeviceId' ? 'target' : 'requesting'} device may do this.`);
    }
    request.status = status;
    request.respondedAt = context.now;
    return ok(requestOut(context.core, request));
  };
}

export const requestRoutes: Route[] = [
  {
    method: 'POST',
    path: '/api/v1/remote/requests',
    auth: 'bearer',
    body: ascendingJson([
      text('authorization_nonce'),
      ...proof,
      text('requested_mode'),
      texts('requested_permissions'),
      text('target_public_device_id'),
    ]),
    handle(context) {
      const { core, fields, now } = context;
      const requester = provenDevice(context);
      const targetId = fields.target_public_device_id as string;
      const presented = digest(fields.authorization_nonce as string);
      const nonce = core.state.authorizationNonces.find(
        (candidate) =>
          candidate.digest === presented &&
          candidate.requesterDeviceId === requester.publicDeviceId &&
          candidate.targetDeviceId === targetId &&
          candidate.expiresAt > now,
      );
      if (!nonce) throw forbidden('authorization_invalid', 'The access code check is missing or has expired; check the access code again.');
      const mode = fields.requested_mode as string;
      if (!(MODES as readonly string[]).includes(mode)) throw validationFailed(`The field requested_mode must be one of: ${MODES.join(', ')}.`);
      const permissions = fields.requested_permissions as string[];
      checkPermissions('requested_permissions', permissions, PERMISSIONS);
      core.state.authorizationNonces = core.state.authorizationNonces.filter((candidate) => candidate !== nonce);
      const request: ConnectionRequest = {
        id: newId(),
        requesterDeviceId: requester.publicDeviceId,
        targetDeviceId: targetId,
        mode,
        requestedPermissions: permissions,
        grantedPermissions: null,
        status: 'pending',
        sessionId: null,
        expiresAt: now + POLICY.requestTtlMs,
        respondedAt: null,
        createdAt: now,
      };
      core.state.requests.push(request);
      return created(requestOut(core, request));
    },
  },
  {
    method: 'GET',
    path: '/api/v1/remote/requests/incoming',
    auth: 'bearer',
    body: noBody,
    handle: (context) => listFor(context, 'targetDeviceId'),
  },
  {
    method: 'GET',
    path: '/api/v1/remote/requests/outgoing',
    auth: 'bearer',
    body: noBody,
    handle: (context) => listFor(context, 'requesterDeviceId'),
  },
  {
    method: 'POST',
    path: '/api/v1/remote/requests/:requestId/approve',
    auth: 'bearer',
    body: ascendingJson([
      nullableText('assessment_mode'),
      texts('granted_permissions'),
      nullableText('institution_policy_reference'),
      ...proof,
      flag('student_consent'),
    ]),
    handle(context) {
      const { core, fields, now } = context;
      const host = provenDevice(context);
      const request = pendingRequest(context);
      if (request.targetDeviceId !== host.publicDeviceId) throw forbidden('not_request_party', 'Only the target device may do this.');
      const granted = fields.granted_permissions as string[];
      checkPermissions('granted_permissions', granted, request.requestedPermissions);
      const session: RemoteSession = {
        id: newId(),
        hostDeviceId: request.targetDeviceId,
        controllerDeviceId: request.requesterDeviceId,
        mode: request.mode,
        grantedPermissions: granted,
        status: 'authorizing',
        startedAt: null,
        lastActivityAt: now,
        endedAt: null,
        endReason: null,
        assessmentMode: (fields.assessment_mode as string | null) ?? 'none',
        studentConsentAt: fields.student_consent ? now : null,
        createdAt: now,
      };
      core.state.sessions.push(session);
      request.status = 'approved';
      request.grantedPermissions = granted;
      request.sessionId = session.id;
      request.respondedAt = now;
      return ok({
        request: requestOut(core, request),
        session_id: session.id,
        granted_permissions: granted,
        may_request_signaling_ticket: true,
      });
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/requests/:requestId/decline',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle: answer('declined', 'targetDeviceId'),
  },
  {
    method: 'POST',
    path: '/api/v1/remote/requests/:requestId/cancel',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle: answer('cancelled', 'requesterDeviceId'),
  },
];

// The service's records as the app reads them: every key always written, in
// the record's declared order, an absent value as null.
import { isoTime, isoTimeOrNull } from '../clock.js';
import type { Core } from '../core.js';
import { POLICY } from '../policy.js';
import type { ConnectionRequest, Device, RemoteSession } from '../state.js';
import { accountName, accountOf, deviceById } from './identity.js';

export type Presence = 'online' | 'in_session' | 'offline';

const OPEN_SESSION_STATUSES = new Set(['authorizing', 'connecting', 'connected', 'reconnecting']);

export function isOpen(session: RemoteSession): boolean {
  return OPEN_SESSION_STATUSES.has(session.status);
}

export function presenceOf(core: Core, device: Device, now: number): Presence {
  if (device.status !== 'active') return 'offline';
  const connected = core.state.sessions.some(
    (session) =>
      session.status === 'connected' &&
      (session.hostDeviceId === device.publicDeviceId || session.controllerDeviceId === device.publicDeviceId),
  );
  if (connected) return 'in_session';
  const recentlySeen = device.lastSeenAt !== null && now - device.lastSeenAt < POLICY.presenceWindowMs;
  return recentlySeen ? 'online' : 'offline';
}

export function deviceOut(core: Core, device: Device, now: number) {
  return {
    public_device_id: device.publicDeviceId,
    device_name: device.name,
    platform: device.platform,
    platform_version: device.platformVersion,
    app_version: device.appVersion,
    status: device.status,
    trusted: device.trusted,
    presence: presenceOf(core, device, now),
    last_seen_at: isoTimeOrNull(device.lastSeenAt),
    revoked_at: isoTimeOrNull(device.revokedAt),
    created_at: isoTime(device.createdAt),
    updated_at: isoTime(device.updatedAt),
  };
}

export function requestOut(core: Core, request: ConnectionRequest) {
  const device = deviceById(core, request.requesterDeviceId);
  if (!device) throw new Error(`request ${request.id} names an unknown device`);
  const account = accountOf(core, device);
  return {
    request_id: request.id,
    requester: { display_name: accountName(account), public_user_id: account.publicUserId },
    requesting_device: {
      public_device_id: device.publicDeviceId,
      name: device.name,
      platform: device.platform,
      platform_version: device.platformVersion,
      app_version: device.appVersion,
    },
    requested_mode: request.mode,
    requested_permissions: request.requestedPermissions,
    granted_permissions: request.grantedPermissions,
    status: request.status,
    session_id: request.sessionId,
    expires_at: isoTime(request.expiresAt),
    responded_at: isoTimeOrNull(request.respondedAt),
    created_at: isoTime(request.createdAt),
  };
}

export function sessionOut(session: RemoteSession) {
  return {
    session_id: session.id,
    mode: session.mode,
    granted_permissions: session.grantedPermissions,
    status: session.status,
    started_at: isoTimeOrNull(session.startedAt),
    last_activity_at: isoTimeOrNull(session.lastActivityAt),
    ended_at: isoTimeOrNull(session.endedAt),
    end_reason: session.endReason,
    assessment_mode: session.assessmentMode,
    student_consent_at: isoTimeOrNull(session.studentConsentAt),
    institution_policy_reference: null,
    created_at: isoTime(session.createdAt),
  };
}

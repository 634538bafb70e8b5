// What happens to requests, sessions, tickets and access codes as time passes
// or a device is cleaned up. Shared by the request, session and recovery routes.
import type { Core } from '../core.js';
import { POLICY } from '../policy.js';
import type { Device, PeerRole, RemoteSession } from '../state.js';
import { isOpen } from './records.js';

// Returns whether any request expired.
export function expireRequests(core: Core, now: number): boolean {
  let changed = false;
  for (const request of core.state.requests) {
    if (request.status === 'pending' && request.expiresAt <= now) {
      request.status = 'expired';
      changed = true;
    }
  }
  return changed;
}

// A session nobody holds a signalling connection to, with no sign of either side for the
// presence window (since its approval, or since the last side left), is over; without this
// a session whose sides never connected would stay authorizing for ever.
function endAbandonedSessions(core: Core, now: number): boolean {
  let changed = false;
  for (const session of core.state.sessions) {
    if (!isOpen(session) || core.hasSignalingPeers(session.id)) continue;
    const lastSign = session.lastActivityAt ?? session.createdAt;
    if (now - lastSign < POLICY.presenceWindowMs) continue;
    endSession(core, session, 'network_timeout', now);
    changed = true;
  }
  return changed;
}

function forgetOldSignInAttempts(core: Core, now: number): void {
  for (const [email, attempts] of core.signInAttempts) {
    if (attempts.every((at) => now - at >= POLICY.signInWindowMs)) core.signInAttempts.delete(email);
  }
}

// What time alone changes; applied before every request and now and then while idle.
// Returns whether anything of the saved state changed.
export function applyExpiry(core: Core, now: number): boolean {
  forgetOldSignInAttempts(core, now);
  const expired = expireRequests(core, now);
  return endAbandonedSessions(core, now) || expired;
}

export function roleIn(session: RemoteSession, deviceId: string): PeerRole | null {
  if (session.hostDeviceId === deviceId) return 'host';
  if (session.controllerDeviceId === deviceId) return 'controller';
  return null;
}

function dropTickets(core: Core, keep: (ticket: Core['state']['tickets'][number]) => boolean): number {
  const before = core.state.tickets.length;
  core.state.tickets = core.state.tickets.filter(keep);
  return before - core.state.tickets.length;
}

// Ends an open session; returns the number of its signalling tickets that were
// still unused, or null when the session was already over.
export function endSession(core: Core, session: RemoteSession, reason: string, now: number): number | null {
  if (!isOpen(session)) return null;
  session.status = 'ended';
  session.endedAt = now;
  session.endReason = reason;
  session.lastActivityAt = now;
  const tickets = dropTickets(core, (ticket) => ticket.sessionId !== session.id);
  core.events.emit('sessionEnded', session.id, reason);
  return tickets;
}

export interface Cleanup {
  ended_session_ids: string[];
  cancelled_request_ids: string[];
  invalidated_signaling_ticket_count: number;
  revoked_access_code_count: number;
  idempotent_replay: boolean;
}

export function cleanUpDevice(core: Core, device: Device, reason: string, now: number): Cleanup {
  const id = device.publicDeviceId;
  const cleanup: Cleanup = {
    ended_session_ids: [],
    cancelled_request_ids: [],
    invalidated_signaling_ticket_count: 0,
    revoked_access_code_count: 0,
    idempotent_replay: false,
  };
  for (const session of core.state.sessions) {
    if (roleIn(session, id) === null) continue;
    const tickets = endSession(core, session, reason, now);
    if (tickets === null) continue;
    cleanup.ended_session_ids.push(session.id);
    cleanup.invalidated_signaling_ticket_count += tickets;
  }
  expireRequests(core, now);
  for (const request of core.state.requests) {
    if (request.status !== 'pending' || (request.requesterDeviceId !== id && request.targetDeviceId !== id)) continue;
    request.status = 'cancelled';
    request.respondedAt = now;
    cleanup.cancelled_request_ids.push(request.id);
  }
  cleanup.invalidated_signaling_ticket_count += dropTickets(core, (ticket) => ticket.deviceId !== id);
  const code = core.accessCodes.get(id);
  if (code?.code && code.expiresAt > now) cleanup.revoked_access_code_count = 1;
  core.accessCodes.delete(id);
  return cleanup;
}

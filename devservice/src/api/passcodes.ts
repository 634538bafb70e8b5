import { isoTime, isoTimeOrNull } from '../clock.js';
import type { AccessCode, Core } from '../core.js';
import { notFound, validationFailed } from '../errors.js';
import { proof, text } from '../http/fields.js';
import { ascendingJson, noContent, ok, type RequestContext, type Route } from '../http/route.js';
import { POLICY } from '../policy.js';
import { digest, newAccessCode, newSecret, sameText } from '../secrets.js';
import { deviceById, provenDevice } from './identity.js';

function accessCodeOf(core: Core, deviceId: string): AccessCode {
  let record = core.accessCodes.get(deviceId);
  if (!record) {
    record = { code: null, expiresAt: 0, failedAttempts: 0, lockedUntil: null };
    core.accessCodes.set(deviceId, record);
  }
  return record;
}

function isActive(record: AccessCode, now: number): record is AccessCode & { code: string } {
  return record.code !== null && record.expiresAt > now;
}

function isLocked(record: AccessCode, now: number): boolean {
  return record.lockedUntil !== null && record.lockedUntil > now;
}

// A validation vouches for the code as it was: once that code is replaced, revoked or locked,
// the nonces it gave can no longer open a request.
function dropNonces(core: Core, targetDeviceId: string): void {
  core.state.authorizationNonces = core.state.authorizationNonces.filter((nonce) => nonce.targetDeviceId !== targetDeviceId);
}

function issue(record: AccessCode, now: number): void {
  record.code = newAccessCode();
  record.expiresAt = now + POLICY.accessCodeTtlMs;
  record.failedAttempts = 0;
  record.lockedUntil = null;
}

function passcodeOut(record: AccessCode & { code: string }) {
  return { passcode: record.code, expires_at: isoTime(record.expiresAt) };
}

function generate(context: RequestContext, replace: boolean) {
  const deviceId = provenDevice(context).publicDeviceId;
  const record = accessCodeOf(context.core, deviceId);
  if (replace || !isActive(record, context.now)) {
    issue(record, context.now);
    dropNonces(context.core, deviceId);
  }
  return ok(passcodeOut(record as AccessCode & { code: string }));
}

// A wrong code counts against the target; enough of them lock its code for a
// while, during which even the right code is refused.
function checkCode(record: AccessCode, presented: string, now: number): boolean {
  if (isLocked(record, now)) return false;
  if (isActive(record, now) && sameText(record.code, presented)) {
    record.failedAttempts = 0;
    return true;
  }
  record.failedAttempts += 1;
  if (record.failedAttempts >= POLICY.accessCodeMaxFailures) {
    record.failedAttempts = 0;
    record.lockedUntil = now + POLICY.accessCodeLockMs;
  }
  return false;
}

export const passcodeRoutes: Route[] = [
  {
    method: 'POST',
    path: '/api/v1/remote/passcodes/status',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle(context) {
      const record = accessCodeOf(context.core, provenDevice(context).publicDeviceId);
      const active = isActive(record, context.now);
      const locked = isLocked(record, context.now);
      return ok({
        active,
        passcode: active ? record.code : null,
        expires_at: active ? isoTime(record.expiresAt) : null,
        locked_until: locked ? isoTimeOrNull(record.lockedUntil) : null,
      });
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/passcodes',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle: (context) => generate(context, false),
  },
  {
    method: 'POST',
    path: '/api/v1/remote/passcodes/refresh',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle: (context) => generate(context, true),
  },
  {
    method: 'DELETE',
    path: '/api/v1/remote/passcodes/current',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle(context) {
      const deviceId = provenDevice(context).publicDeviceId;
      accessCodeOf(context.core, deviceId).code = null;
      dropNonces(context.core, deviceId);
      return noContent;
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/passcodes/validate',
    auth: 'bearer',
    body: ascendingJson([text('passcode'), ...proof, text('target_public_device_id')]),
    handle(context) {
      const { core, fields, now } = context;
      const requester = provenDevice(context);
      const target = deviceById(core, fields.target_public_device_id as string);
      if (!target || target.status !== 'active') throw notFound('device_not_found', 'No device has this partner ID.');
      if (target.publicDeviceId === requester.publicDeviceId) throw validationFailed('A device cannot connect to itself.');
      const record = accessCodeOf(core, target.publicDeviceId);
      if (!checkCode(record, fields.passcode as string, now)) {
        if (isLocked(record, now)) dropNonces(core, target.publicDeviceId);
        return ok({ valid: false, authorization_nonce: null });
      }
      const nonce = newSecret();
      core.state.authorizationNonces.push({
        digest: digest(nonce),
        requesterDeviceId: requester.publicDeviceId,
        targetDeviceId: target.publicDeviceId,
        expiresAt: now + POLICY.authorizationNonceTtlMs,
      });
      return ok({ valid: true, authorization_nonce: nonce });
    },
  },
];

import { isoTime } from '../clock.js';
import { forbidden, notFound } from '../errors.js';
import { nullableText, optionalText, text } from '../http/fields.js';
import { ascendingJson, noBody, ok, type RequestContext, type Route } from '../http/route.js';
import { POLICY } from '../policy.js';
import { digest, newSecret } from '../secrets.js';
import type { Device } from '../state.js';
import { signedInAccount } from './identity.js';
import { cleanUpDevice, type Cleanup } from './lifecycle.js';
import { deviceOut } from './records.js';

const unavailable = () =>
  notFound('device_recovery_unavailable', 'The previous device could not be recovered for this account.');

// Recovery nonces are single use and bound to the account that asked for them.
function consumeRecoveryNonce(context: RequestContext): void {
  const account = signedInAccount(context);
  const presented = digest(context.fields.recovery_nonce as string);
  const nonces = context.core.state.recoveryNonces;
  const nonce = nonces.find((candidate) => candidate.digest === presented && candidate.accountId === account.id);
  if (!nonce) throw forbidden('recovery_nonce_invalid', 'The recovery authorisation is not valid.');
  context.core.state.recoveryNonces = nonces.filter((candidate) => candidate !== nonce);
  if (nonce.expiresAt <= context.now) throw forbidden('recovery_nonce_expired', 'The recovery authorisation has expired.');
}

function mergeCleanups(cleanups: Cleanup[]): Cleanup {
  return {
    ended_session_ids: cleanups.flatMap((cleanup) => cleanup.ended_session_ids),
    cancelled_request_ids: cleanups.flatMap((cleanup) => cleanup.cancelled_request_ids),
    invalidated_signaling_ticket_count: cleanups.reduce((sum, cleanup) => sum + cleanup.invalidated_signaling_ticket_count, 0),
    revoked_access_code_count: cleanups.reduce((sum, cleanup) => sum + cleanup.revoked_access_code_count, 0),
    idempotent_replay: false,
  };
}

export const recoveryRoutes: Route[] = [
  {
    method: 'POST',
    path: '/api/v1/remote/recovery/nonce',
    auth: 'bearer',
    body: noBody,
    handle(context) {
      const account = signedInAccount(context);
      const nonce = newSecret();
      const expiresAt = context.now + POLICY.recoveryNonceTtlMs;
      context.core.state.recoveryNonces.push({ digest: digest(nonce), accountId: account.id, expiresAt });
      return ok({ recovery_nonce: nonce, expires_at: isoTime(expiresAt) });
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/devices/recover',
    auth: 'bearer',
    body: ascendingJson([
      nullableText('app_version'),
      text('device_fingerprint'),
      text('device_name'),
      optionalText('old_public_device_id'),
      text('platform'),
      nullableText('platform_version'),
      text('recovery_nonce'),
    ]),
    handle(context) {
      const { core, fields, now } = context;
      const account = signedInAccount(context);
      consumeRecoveryNonce(context);
      const oldId = fields.old_public_device_id as string | undefined;
      const device = core.state.devices.find(
        (candidate) =>
          candidate.accountId === account.id &&
          candidate.status === 'active' &&
          candidate.fingerprint === fields.device_fingerprint &&
          (oldId === undefined || candidate.publicDeviceId === oldId),
      );
      if (!device) throw unavailable();
      const cleanup = cleanUpDevice(core, device, 'device_recovered', now);
      const secret = newSecret();
      Object.assign<Device, Partial<Device>>(device, {
        name: fields.device_name as string,
        platform: fields.platform as string,
        platformVersion: fields.platform_version as string | null,
        appVersion: fields.app_version as string | null,
        secretDigest: digest(secret),
        lastSeenAt: now,
        updatedAt: now,
      });
      return ok({
        ...deviceOut(core, device, now),
        registration_secret: secret,
        recovered: true,
        recovered_at: isoTime(now),
        device_fingerprint: device.fingerprint,
        old_public_device_id: device.publicDeviceId,
        ...cleanup,
      });
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/recovery/revoke-sessions',
    auth: 'bearer',
    body: ascendingJson([optionalText('public_device_id'), text('recovery_nonce')]),
    handle(context) {
      const { core, fields, now } = context;
      const account = signedInAccount(context);
      consumeRecoveryNonce(context);
      const named = fields.public_device_id as string | undefined;
      const devices = core.state.devices.filter(
        (device) => device.accountId === account.id && (named === undefined || device.publicDeviceId === named),
      );
      if (named !== undefined && devices.length === 0) throw notFound('device_not_found', 'The account has no device with this id.');
      return ok(mergeCleanups(devices.map((device) => cleanUpDevice(core, device, 'recovery_revoked', now))));
    },
  },
];

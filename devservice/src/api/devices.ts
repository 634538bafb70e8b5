import { forbidden, notFound } from '../errors.js';
import { nullableText, proof, text } from '../http/fields.js';
import { ascendingJson, noBody, ok, type RequestContext, type Route } from '../http/route.js';
import { digest, newPublicDeviceId, newSecret } from '../secrets.js';
import type { Device } from '../state.js';
import { accountName, accountOf, deviceById, provenDevice, signedInAccount } from './identity.js';
import { cleanUpDevice } from './lifecycle.js';
import { deviceOut, presenceOf } from './records.js';

function heartbeat(context: RequestContext): Device {
  const device = provenDevice(context);
  if (context.params.deviceId !== device.publicDeviceId) {
    throw forbidden('device_mismatch', 'The device in the path is not the device of the credentials.');
  }
  device.lastSeenAt = context.now;
  return device;
}

export const deviceRoutes: Route[] = [
  {
    method: 'POST',
    path: '/api/v1/remote/devices/register',
    auth: 'bearer',
    body: {
      kind: 'json',
      keyOrder: 'declared',
      fields: [text('device_name'), text('platform'), nullableText('platform_version'), nullableText('app_version'), text('device_fingerprint')],
    },
    handle(context) {
      const { core, fields, now } = context;
      const account = signedInAccount(context);
      const fingerprint = fields.device_fingerprint as string;
      // One installation, one active device: registering again replaces the old one.
      for (const earlier of core.state.devices) {
        if (earlier.accountId !== account.id || earlier.fingerprint !== fingerprint || earlier.status !== 'active') continue;
        cleanUpDevice(core, earlier, 'device_replaced', now);
        earlier.status = 'revoked';
        earlier.revokedAt = now;
        earlier.updatedAt = now;
      }
      const secret = newSecret();
      const device: Device = {
        publicDeviceId: newPublicDeviceId((id) => deviceById(core, id) !== undefined),
        accountId: account.id,
        name: fields.device_name as string,
        platform: fields.platform as string,
        platformVersion: fields.platform_version as string | null,
        appVersion: fields.app_version as string | null,
        fingerprint,
        secretDigest: digest(secret),
        status: 'active',
        trusted: true,
        lastSeenAt: now,
        revokedAt: null,
        createdAt: now,
        updatedAt: now,
      };
      core.state.devices.push(device);
      return ok({
        public_device_id: device.publicDeviceId,
        device_name: device.name,
        platform: device.platform,
        platform_version: device.platformVersion,
        app_version: device.appVersion,
        presence: presenceOf(core, device, now),
        registration_secret: secret,
      });
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/devices/current',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle(context) {
      return ok(deviceOut(context.core, provenDevice(context), context.now));
    },
  },
  {
    method: 'POST',
    path: '/api/v1/remote/devices/:deviceId/heartbeat',
    auth: 'bearer',
    body: ascendingJson(proof),
    handle(context) {
      return ok(deviceOut(context.core, heartbeat(context), context.now));
    },
  },
  {
    method: 'GET',
    path: '/api/v1/remote/devices',
    auth: 'bearer',
    body: noBody,
    handle(context) {
      const account = signedInAccount(context);
      const items = context.core.state.devices
        .filter((device) => device.accountId === account.id && device.status === 'active')
        .map((device) => deviceOut(context.core, device, context.now));
      return ok({ items, total: items.length });
    },
  },
  {
    method: 'GET',
    path: '/api/v1/remote/devices/lookup/:deviceId',
    auth: 'bearer',
    body: noBody,
    handle(context) {
      signedInAccount(context);
      const device = deviceById(context.core, context.params.deviceId!);
      if (!device || device.status !== 'active') throw notFound('device_not_found', 'No device has this partner ID.');
      const presence = presenceOf(context.core, device, context.now);
      return ok({
        public_device_id: device.publicDeviceId,
        account_name: accountName(accountOf(context.core, device)),
        device_name: device.name,
        platform: device.platform,
        availability: presence,
        may_request_connection: presence === 'online',
      });
    },
  },
];

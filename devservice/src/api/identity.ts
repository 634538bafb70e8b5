import type { Core } from '../core.js';
import { forbidden, unauthorized } from '../errors.js';
import { digest, matchesDigest } from '../secrets.js';
import type { Account, Device } from '../state.js';
import type { RequestContext } from '../http/route.js';

export function authenticateBearer(core: Core, authorization: string | undefined, now: number): Account {
  const match = /^Bearer (\S+)$/.exec(authorization ?? '');
  if (!match) throw unauthorized('not_authenticated', 'Sign in to use this request.');
  const tokenDigest = digest(match[1]!);
  const token = core.state.accessTokens.find((candidate) => candidate.digest === tokenDigest);
  if (!token) throw unauthorized('invalid_token', 'The access token is not valid.');
  if (token.expiresAt <= now) throw unauthorized('token_expired', 'The access token has expired.');
  const account = core.state.accounts.find((candidate) => candidate.id === token.accountId);
  if (!account) throw unauthorized('invalid_token', 'The access token is not valid.');
  return account;
}

export function signedInAccount(context: RequestContext): Account {
  if (!context.account) throw unauthorized('not_authenticated', 'Sign in to use this request.');
  return context.account;
}

// The device proof of the body: a registered, active device of the signed-in
// account whose registration secret matches.
export function provenDevice(context: RequestContext): Device {
  const account = signedInAccount(context);
  const id = context.fields.public_device_id as string;
  const secret = context.fields.registration_secret as string;
  const device = context.core.state.devices.find((candidate) => candidate.publicDeviceId === id);
  const secretMatches = device ? matchesDigest(secret, device.secretDigest) : false;
  if (!device || !secretMatches || device.accountId !== account.id || device.status !== 'active') {
    throw forbidden('device_proof_invalid', 'The device credentials are not valid for this account.');
  }
  return device;
}

export function accountName(account: Account): string {
  return `${account.firstName} ${account.lastName}`.trim();
}

export function deviceById(core: Core, id: string): Device | undefined {
  return core.state.devices.find((device) => device.publicDeviceId === id);
}

export function accountOf(core: Core, device: Device): Account {
  const account = core.state.accounts.find((candidate) => candidate.id === device.accountId);
  if (!account) throw new Error(`device ${device.publicDeviceId} has no account`);
  return account;
}

// The service's records. Times are milliseconds since the epoch; secrets are
// kept only as digests (passwords as scrypt hashes).

export interface Account {
  id: string;
  publicUserId: string;
  email: string;
  firstName: string;
  lastName: string;
  passwordHash: string;
  createdAt: number;
}

export type DeviceStatus = 'active' | 'revoked';

export interface Device {
  publicDeviceId: string;
  accountId: string;
  name: string;
  platform: string;
  platformVersion: string | null;
  appVersion: string | null;
  fingerprint: string;
  secretDigest: string;
  status: DeviceStatus;
  trusted: boolean;
  lastSeenAt: number | null;
  revokedAt: number | null;
  createdAt: number;
  updatedAt: number;
}

// Refresh tokens of one sign-in form a family: presenting a token that was
// already rotated away ends the whole family.
export interface RefreshToken {
  digest: string;
  accountId: string;
  familyId: string;
  expiresAt: number;
  rotatedAt: number | null;
}

export interface AccessToken {
  digest: string;
  accountId: string;
  familyId: string;
  expiresAt: number;
}

export interface AuthorizationNonce {
  digest: string;
  requesterDeviceId: string;
  targetDeviceId: string;
  expiresAt: number;
}

export type RequestStatus = 'pending' | 'approved' | 'declined' | 'cancelled' | 'expired';

export interface ConnectionRequest {
  id: string;
  requesterDeviceId: string;
  targetDeviceId: string;
  mode: string;
  requestedPermissions: string[];
  grantedPermissions: string[] | null;
  status: RequestStatus;
  sessionId: string | null;
  expiresAt: number;
  respondedAt: number | null;
  createdAt: number;
}

export type SessionStatus = 'authorizing' | 'connecting' | 'connected' | 'reconnecting' | 'ended';

export interface RemoteSession {
  id: string;
  hostDeviceId: string;
  controllerDeviceId: string;
  mode: string;
  grantedPermissions: string[];
  status: SessionStatus;
  startedAt: number | null;
  lastActivityAt: number | null;
  endedAt: number | null;
  endReason: string | null;
  assessmentMode: string;
  studentConsentAt: number | null;
  createdAt: number;
}

export type PeerRole = 'host' | 'controller';

export interface SignalingTicket {
  digest: string;
  sessionId: string;
  deviceId: string;
  role: PeerRole;
  expiresAt: number;
}

export interface RecoveryNonce {
  digest: string;
  accountId: string;
  expiresAt: number;
}

export interface ServiceState {
  version: 1;
  accounts: Account[];
  devices: Device[];
  refreshTokens: RefreshToken[];
  accessTokens: AccessToken[];
  authorizationNonces: AuthorizationNonce[];
  requests: ConnectionRequest[];
  sessions: RemoteSession[];
  tickets: SignalingTicket[];
  recoveryNonces: RecoveryNonce[];
}

const COLLECTIONS = [
  'accounts',
  'devices',
  'refreshTokens',
  'accessTokens',
  'authorizationNonces',
  'requests',
  'sessions',
  'tickets',
  'recoveryNonces',
] as const;

export function emptyState(): ServiceState {
  return {
    version: 1,
    accounts: [],
    devices: [],
    refreshTokens: [],
    accessTokens: [],
    authorizationNonces: [],
    requests: [],
    sessions: [],
    tickets: [],
    recoveryNonces: [],
  };
}

export function isServiceState(value: unknown): value is ServiceState {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return record.version === 1 && COLLECTIONS.every((name) => Array.isArray(record[name]));
}

// Credentials that expired a day ago are dropped before the state is saved, so
// the file does not grow with every sign-in. Until then an expired one is still
// recognised, and answered as expired rather than unknown.
const KEEP_EXPIRED_MS = 24 * 60 * 60 * 1000;

export function pruneExpired(state: ServiceState, now: number): void {
  const live = <T extends { expiresAt: number }>(items: T[]) => items.filter((item) => item.expiresAt + KEEP_EXPIRED_MS > now);
  state.refreshTokens = live(state.refreshTokens);
  state.accessTokens = live(state.accessTokens);
  state.authorizationNonces = live(state.authorizationNonces);
  state.tickets = live(state.tickets);
  state.recoveryNonces = live(state.recoveryNonces);
}

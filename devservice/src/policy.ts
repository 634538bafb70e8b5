// How long things live on the service and the limits it enforces.
export const POLICY = {
  accessTokenTtlMs: 60 * 60 * 1000,
  refreshTokenTtlMs: 30 * 24 * 60 * 60 * 1000,
  accessCodeTtlMs: 30 * 60 * 1000,
  // wrong access codes tried against one device before its code is locked
  accessCodeMaxFailures: 5,
  accessCodeLockMs: 5 * 60 * 1000,
  authorizationNonceTtlMs: 2 * 60 * 1000,
  requestTtlMs: 2 * 60 * 1000,
  ticketTtlMs: 60 * 1000,
  recoveryNonceTtlMs: 5 * 60 * 1000,
  // a device counts as online for this long after its last heartbeat; a session whose two
  // sides have both been away from signalling this long is over
  presenceWindowMs: 60 * 1000,
  // how often expiry is applied while nobody asks
  sweepIntervalMs: 5 * 1000,
  // sign-in attempts one account may make in a window before the service answers 429
  signInAttempts: 20,
  signInWindowMs: 60 * 1000,
  signalingAuthenticationTimeoutMs: 10 * 1000,
  // a signalling peer that answers no ping and sends nothing this long is dropped
  signalingPeerTimeoutMs: 30 * 1000,
  signalingMaxFrameBytes: 256 * 1024,
  passwordMinLength: 8,
  // scrypt on an unbounded password would let one request hold the CPU
  passwordMaxLength: 1024,
} as const;

export const PERMISSIONS = ['screen_view', 'remote_input', 'file_transfer'] as const;
export const MODES = ['desktop', 'files'] as const;

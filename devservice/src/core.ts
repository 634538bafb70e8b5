import { EventEmitter } from 'node:events';
import type { Clock } from './clock.js';
import type { ServiceState } from './state.js';

export interface IceServer {
  urls: string[];
  username?: string;
  credential?: string;
}

// An access code is shown on the host and read out to the controller, so the
// service must be able to show it again; it is therefore kept in memory only
// and never written to the state file.
export interface AccessCode {
  code: string | null;
  expiresAt: number;
  failedAttempts: number;
  lockedUntil: number | null;
}

export interface CoreEvents {
  // a session ended: its signalling sockets are closed
  sessionEnded: [sessionId: string, reason: string];
}

export class Core {
  readonly events = new EventEmitter<CoreEvents>();
  readonly accessCodes = new Map<string, AccessCode>();
  // times of the recent sign-in attempts, by lower-cased e-mail address
  readonly signInAttempts = new Map<string, number[]>();
  // whether a side of the session holds a signalling connection; the relay answers it
  hasSignalingPeers: (sessionId: string) => boolean = () => false;

  constructor(
    readonly state: ServiceState,
    readonly clock: Clock,
    readonly iceServers: IceServer[],
    readonly signInAttemptLimit: number,
  ) {}
}

// Background polls outlive the service's access token: when one answers session_expired, the
// saved sign-in is restored once (shared by every poll that fails meanwhile) and the call is
// made again. Without a saved sign-in the original failure stands.

import { invoke } from "./bridge";
import { errorKind } from "./failures";

interface RestoreSnapshot {
  authenticated: boolean;
}

export type Renewing = <T>(call: () => Promise<T>) => Promise<T>;

export function createSessionRenewal(restore: () => Promise<RestoreSnapshot>): Renewing {
  let restoring: Promise<boolean> | null = null;
  const restoreOnce = () => {
    restoring ??= restore()
      .then((snapshot) => snapshot.authenticated === true, () => false)
      .finally(() => {
        restoring = null;
      });
    return restoring;
  };
  return async (call) => {
    try {
      return await call();
    } catch (failure) {
      if (errorKind(failure) !== "session_expired" || !(await restoreOnce())) throw failure;
      return call();
    }
  };
}

// The window's one renewal, shared by its background polls.
export const withRenewedSession = createSessionRenewal(() => invoke<RestoreSnapshot>("auth_restore"));

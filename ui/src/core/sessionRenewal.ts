// Background calls outlive the service's access token: when one answers session_expired, the
// saved sign-in is restored once (shared by every call that fails meanwhile) and the call is
// made again. Without a saved sign-in the original failure stands, and whoever listens for a
// lost sign-in is told, so the window can go back to signing in.

import { invoke } from "./bridge";
import { errorKind } from "./failures";

interface RestoreSnapshot {
  authenticated: boolean;
}

export type Renewing = <T>(call: () => Promise<T>) => Promise<T>;

export interface SessionRenewal {
  renewing: Renewing;
  // Calls `listener` whenever a restore answers that nobody is signed in any more; answers the
  // function that stops listening.
  onSignInLost(listener: () => void): () => void;
}

export function createSessionRenewal(restore: () => Promise<RestoreSnapshot>): SessionRenewal {
  const listeners = new Set<() => void>();
  let restoring: Promise<boolean> | null = null;
  const restoreOnce = () => {
    restoring ??= restore()
      .then(
        (snapshot) => {
          if (snapshot.authenticated === true) return true;
          for (const listener of [...listeners]) listener();
          return false;
        },
        // A restore that did not get through proves nothing about the sign-in.
        () => false,
      )
      .finally(() => {
        restoring = null;
      });
    return restoring;
  };
  return {
    renewing: async (call) => {
      try {
        return await call();
      } catch (failure) {
        if (errorKind(failure) !== "session_expired" || !(await restoreOnce())) throw failure;
        return call();
      }
    },
    onSignInLost(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}

// The window's one renewal, shared by all its background calls.
const windowRenewal = createSessionRenewal(() => invoke<RestoreSnapshot>("auth_restore"));
export const withRenewedSession = windowRenewal.renewing;
export const onSignInLost = windowRenewal.onSignInLost;

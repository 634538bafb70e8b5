// The restore after a start at sign-in to the desktop, when the service or the keyring may not
// be up yet: retryable failures are tried again with growing waits, six attempts in all.
import { authErrorMessage, authRetryDelay, errorKind, isRetryableAuthError } from "../core/failures";
import type { AuthSnapshot } from "./authRecords";

export const BACKGROUND_RESTORE_ATTEMPTS = 6;

export interface BackgroundRestoreDeps {
  restore(): Promise<AuthSnapshot>;
  report(stage: string, details: Record<string, unknown>): void;
  wait(ms: number): Promise<void>;
  cancelled(): boolean;
  retryDelay?: (attempt: number) => number;
}

export type RestoreOutcome = { snapshot: AuthSnapshot } | { failure: unknown };

// The last answer, or null when the caller went away first.
export async function restoreInBackground({
  restore,
  report,
  wait,
  cancelled,
  retryDelay = authRetryDelay,
}: BackgroundRestoreDeps): Promise<RestoreOutcome | null> {
  for (let attempt = 1; !cancelled(); attempt++) {
    report("host_background_auth_restore_started", { attempt });
    try {
      const snapshot = await restore();
      if (cancelled()) return null;
      report("host_background_auth_restore_succeeded", { attempt, authenticated: snapshot.authenticated });
      if (snapshot.authenticated) {
        report("HOST_AUTH_RESTORED", { attempt });
        if (snapshot.device) report("HOST_DEVICE_RESTORED", { device_id: snapshot.device.deviceId });
      }
      return { snapshot };
    } catch (failure) {
      if (cancelled()) return null;
      const retryable = isRetryableAuthError(failure);
      const delay = retryable && attempt < BACKGROUND_RESTORE_ATTEMPTS ? retryDelay(attempt) : 0;
      report("host_background_auth_restore_failed", {
        attempt,
        error_kind: errorKind(failure) || "unknown",
        retryable,
        retry_delay_ms: delay,
        error: authErrorMessage(failure),
      });
      if (delay === 0) return { failure };
      await wait(delay);
    }
  }
  return null;
}

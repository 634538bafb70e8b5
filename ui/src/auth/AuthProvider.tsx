import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { invoke, reportDiagnostic } from "../core/bridge";
import { isDeviceSetupError, splitRecoveryDiagnostic } from "../core/failures";
import { onSignInLost } from "../core/sessionRenewal";
import { sleep } from "../core/timing";
import { dropWindowPayloadSecrets } from "../core/windowPayloads";
import { preloadAccessCode } from "./accessCodePreload";
import type { AuthSnapshot, AuthStatus } from "./authRecords";
import { restoreInBackground } from "./backgroundRestore";
import { growMainWindow } from "./growMainWindow";

interface AuthState {
  status: AuthStatus;
  snapshot: AuthSnapshot | null;
  error: string;
  diagnosticReference: string;
  repairingDevice: boolean;
}

export interface AuthContextValue extends AuthState {
  login(email: string, password: string): Promise<void>;
  logout(): Promise<void>;
  retryRestore(): Promise<void>;
  retryDeviceSetup(): Promise<void>;
}

const AuthContext = createContext<AuthContextValue | null>(null);

const SETTLE_AFTER_SIGN_IN_MS = 110;
const NO_ERROR = { error: "", diagnosticReference: "" };

const answered = (snapshot: AuthSnapshot) =>
  ({ snapshot, status: snapshot.authenticated ? "authenticated" : "signed-out" }) as const;

// A final failure of a restore, a recovery or a device-setup sign-in.
function failed(failure: unknown, status: AuthStatus) {
  const { message, diagnosticReference } = splitRecoveryDiagnostic(failure);
  return { snapshot: null, error: message, diagnosticReference, status };
}

const restoreFailed = (failure: unknown) => failed(failure, isDeviceSetupError(failure) ? "device-setup" : "signed-out");

export function AuthProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<AuthState>({ status: "restoring", snapshot: null, repairingDevice: false, ...NO_ERROR });
  const update = useCallback((change: Partial<AuthState>) => setState((current) => ({ ...current, ...change })), []);
  const repairing = useRef(false);

  const retryRestore = useCallback(async () => {
    update({ status: "restoring", ...NO_ERROR });
    try {
      update(answered(await invoke<AuthSnapshot>("auth_restore")));
    } catch (failure) {
      update(restoreFailed(failure));
    }
  }, [update]);

  useEffect(() => {
    let removed = false;
    const cancelled = () => removed;
    invoke<boolean>("is_host_background")
      .catch(() => false)
      .then((background) => {
        if (removed) return;
        if (background !== true) return retryRestore();
        return restoreInBackground({
          restore: () => invoke<AuthSnapshot>("auth_restore"),
          report: (stage, details) => reportDiagnostic(stage, null, details),
          wait: sleep,
          cancelled,
        }).then((outcome) => {
          if (outcome) update("snapshot" in outcome ? answered(outcome.snapshot) : restoreFailed(outcome.failure));
        });
      })
      .catch((failure) => console.error("sign-in restore failed", failure));
    return () => {
      removed = true;
    };
  }, [retryRestore, update]);

  // A background call whose sign-in the service no longer accepts: the window signs in again.
  useEffect(
    () =>
      onSignInLost(() => {
        dropWindowPayloadSecrets();
        update({ snapshot: null, status: "signed-out", ...NO_ERROR });
      }),
    [update],
  );

  const login = useCallback(
    async (email: string, password: string) => {
      update(NO_ERROR);
      let snapshot: AuthSnapshot;
      try {
        snapshot = await invoke<AuthSnapshot>("auth_login", { email, password });
      } catch (failure) {
        if (!isDeviceSetupError(failure)) throw failure;
        update(failed(failure, "device-setup"));
        return;
      }
      const deviceId = snapshot.device?.deviceId;
      if (deviceId) await preloadAccessCode(deviceId).catch(() => undefined);
      update({ snapshot });
      await growMainWindow().catch(() => undefined);
      await sleep(SETTLE_AFTER_SIGN_IN_MS);
      update({ status: "authenticated" });
    },
    [update],
  );

  const logout = useCallback(async () => {
    update(NO_ERROR);
    const snapshot = await invoke<AuthSnapshot>("auth_logout");
    dropWindowPayloadSecrets();
    update({ snapshot, status: "signed-out" });
  }, [update]);

  const retryDeviceSetup = useCallback(async () => {
    if (repairing.current) return;
    repairing.current = true;
    update({ repairingDevice: true, ...NO_ERROR });
    try {
      update(answered(await invoke<AuthSnapshot>("auth_recover_device")));
    } catch (failure) {
      update(failed(failure, "device-setup"));
    } finally {
      repairing.current = false;
      update({ repairingDevice: false });
    }
  }, [update]);

  const value = useMemo<AuthContextValue>(
    () => ({ ...state, login, logout, retryRestore, retryDeviceSetup }),
    [state, login, logout, retryRestore, retryDeviceSetup],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used inside AuthProvider.");
  return value;
}

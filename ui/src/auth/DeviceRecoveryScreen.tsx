import { LogOutIcon, RefreshIcon, ShieldAlertIcon } from "../core/icons";
import { useAuth } from "./AuthProvider";

export function DeviceRecoveryScreen() {
  const { error, diagnosticReference, repairingDevice, retryDeviceSetup, logout } = useAuth();
  const signOut = () => logout().catch((failure) => console.error("sign-out failed", failure));
  return (
    <main className="auth-screen">
      <section className="auth-panel device-setup-panel">
        <div className="dialog-icon">
          <ShieldAlertIcon size={21} />
        </div>
        <span className="device-setup-kicker">DEVICE RECOVERY</span>
        <h1>Recover device setup</h1>
        <p>
          Your Brenvoly account is signed in successfully.{" "}
          {error || "This device was registered previously, but its saved security credentials are incomplete."}
        </p>
        {diagnosticReference && <p className="recovery-diagnostic-reference">Diagnostic: {diagnosticReference}</p>}
        <div className="device-setup-actions">
          <button type="button" className="auth-submit" disabled={repairingDevice} onClick={() => void retryDeviceSetup()}>
            {repairingDevice ? (
              <>
                <span className="connection-spinner" aria-hidden="true" />
                Recovering this device…
              </>
            ) : (
              <>
                <RefreshIcon size={16} />
                Recover this device
              </>
            )}
          </button>
          <button type="button" className="auth-retry device-setup-signout" disabled={repairingDevice} onClick={signOut}>
            <LogOutIcon size={15} />
            Sign out
          </button>
        </div>
      </section>
    </main>
  );
}

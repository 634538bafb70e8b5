import { useEffect, useState } from "react";
import type { DeviceInfo } from "../../auth/authRecords";
import { invoke } from "../../core/bridge";
import { WifiIcon } from "../../core/icons";
import { RemoteFailureScreen, RemoteHomeScreen, RemoteProgressScreen } from "../../session/RemoteStateScreens";
import { initialRemoteStatus, useRemoteSession } from "../../session/RemoteSessionProvider";
import { ConnectForm } from "./ConnectForm";
import { DeviceCredentials } from "./DeviceCredentials";
import { restoreMainWindowForm } from "./mainWindowForm";
import { useAccessCode } from "./useAccessCode";
import { useConnectForm } from "./useConnectForm";
import { usePageHeartbeat } from "./usePageHeartbeat";

// This device's registered record: undefined while it loads, null when there is none.
function useRegisteredDevice(): DeviceInfo | null | undefined {
  const [device, setDevice] = useState<DeviceInfo | null | undefined>(undefined);
  useEffect(() => {
    let mounted = true;
    invoke<DeviceInfo | null>("get_registered_device_info").then(
      (info) => mounted && setDevice(info),
      () => mounted && setDevice(null),
    );
    return () => {
      mounted = false;
    };
  }, []);
  return device;
}

// The page starts nothing of a live session (the controller's window runs its own), so leaving
// it stops nothing: a host session shown by the session indicator goes on.
export function RemoteControlPage() {
  const { resetRevision, updateStatus } = useRemoteSession();
  const device = useRegisteredDevice();
  const { panel, generate } = useAccessCode(device === undefined ? undefined : (device?.deviceId ?? null));
  const form = useConnectForm(device?.deviceId ?? null, resetRevision, updateStatus);

  useEffect(() => {
    updateStatus(initialRemoteStatus);
    restoreMainWindowForm();
  }, [updateStatus]);
  usePageHeartbeat(updateStatus);

  if (form.connectState === "looking-up-device") {
    return <RemoteProgressScreen title="Checking availability" detail="Looking up the registered remote device." onCancel={form.cancel} />;
  }
  if (form.connectState === "failed") {
    return <RemoteFailureScreen explanation={form.failureText} onRetry={form.retry} onBack={form.back} />;
  }
  return (
    <RemoteHomeScreen>
      <section className="workspace-panel">
        <div className="remote-access-content">
          <DeviceCredentials device={device ?? null} panel={panel} onGenerate={(refresh) => void generate(refresh)} />
          <ConnectForm form={form} />
          <footer className="workspace-footer">
            <span>
              <WifiIcon size={14} />
              Secure connection · explicit host approval required
            </span>
            <span>Version {device?.appVersion ?? "0.1.0"}</span>
          </footer>
        </div>
      </section>
    </RemoteHomeScreen>
  );
}

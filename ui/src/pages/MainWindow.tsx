import { AuthGate } from "../auth/AuthGate";
import { HostRequestCoordinator } from "../host/HostRequestCoordinator";
import { RemoteSessionProvider } from "../session/RemoteSessionProvider";
import { DesktopShell } from "./DesktopShell";

export function MainWindow() {
  return (
    <AuthGate>
      <RemoteSessionProvider>
        <HostRequestCoordinator />
        <DesktopShell />
      </RemoteSessionProvider>
    </AuthGate>
  );
}

import { AuthGate } from "../auth/AuthGate";
import { RemoteSessionProvider } from "../session/RemoteSessionProvider";
import { DesktopShell } from "./DesktopShell";

export function MainWindow() {
  return (
    <AuthGate>
      <RemoteSessionProvider>
        <DesktopShell />
      </RemoteSessionProvider>
    </AuthGate>
  );
}

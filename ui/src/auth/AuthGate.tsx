import { useEffect, type ReactNode } from "react";
import { useAuth } from "./AuthProvider";
import { DeviceRecoveryScreen } from "./DeviceRecoveryScreen";
import { sizeMainWindow, windowSizeForStatus } from "./mainWindowSize";
import { RestoringScreen } from "./RestoringScreen";
import { SignInScreen } from "./SignInScreen";

export function AuthGate({ children }: { children: ReactNode }) {
  const { status, error, retryRestore } = useAuth();

  useEffect(() => {
    sizeMainWindow(windowSizeForStatus(status === "authenticated"));
  }, [status]);

  switch (status) {
    case "restoring":
      return <RestoringScreen />;
    case "signed-out":
      return <SignInScreen restoreError={error} onRetryRestore={retryRestore} />;
    case "device-setup":
      return <DeviceRecoveryScreen />;
    case "authenticated":
      return <div className="authenticated-app-enter">{children}</div>;
  }
}

// The page's own device heartbeat, feeding the service status that the sidebar shows.

import { useEffect } from "react";
import { invoke } from "../../core/bridge";
import { withRenewedSession } from "../../core/sessionRenewal";
import type { RemoteStatus } from "../../session/RemoteSessionProvider";

const heartbeatIntervalMs = 15_000;

export function usePageHeartbeat(updateStatus: (change: Partial<RemoteStatus>) => void) {
  useEffect(() => {
    const beat = () =>
      withRenewedSession(() => invoke("remote_heartbeat")).then(
        () => updateStatus({ api: "connected" }),
        () => updateStatus({ api: "unavailable" }),
      );
    void beat();
    const timer = window.setInterval(() => void beat(), heartbeatIntervalMs);
    return () => window.clearInterval(timer);
  }, [updateStatus]);
}

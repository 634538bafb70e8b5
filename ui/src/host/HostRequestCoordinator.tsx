import { useEffect } from "react";
import { listen, reportDiagnostic } from "../core/bridge";
import { HostRequestLoops } from "./hostLoops";

// One coordinator polls per window, however often it is mounted.
let coordinatorActive = false;

// Makes this computer a reachable host while the user is signed in. Draws nothing.
export function HostRequestCoordinator() {
  useEffect(() => {
    const active = !coordinatorActive;
    const loops = new HostRequestLoops();
    let gone = false;
    let unlisten: (() => unknown) | null = null;
    if (active) coordinatorActive = true;
    else reportDiagnostic("host_request_coordinator_duplicate_prevented", null, {});

    listen("host-lifecycle-exit", () => loops.requestExit()).then(
      (stop) => (gone ? void stop() : (unlisten = stop)),
      () => undefined,
    );
    if (active) loops.start();
    return () => {
      gone = true;
      loops.stop();
      unlisten?.();
      if (active) coordinatorActive = false;
    };
  }, []);
  return null;
}

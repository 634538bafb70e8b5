// The host's side of one session, run by the indicator window.
import { useEffect, useRef, useState } from "react";
import { invoke, reportDiagnostic } from "../core/bridge";
import { onCloseRequested } from "../core/closeRequests";
import { windowLabels } from "../core/windowLabels";
import { readWindowPayload, type HostSessionPayload } from "../core/windowPayloads";
import type { TransportDiagnostics } from "../session/phases";
import { SessionTransport } from "../session/SessionTransport";
import { startSignaling } from "../session/signaling";
import { failureDiagnosticText } from "./failureText";
import { routeText, statusTextByPhase } from "./indicatorText";

const ROUTE_POLL_MS = 3_000;

// A newer Accept writes its own payload for the indicator; a window still closing after that
// no longer owns the live session and must leave it alone.
function stillOwnsSession(sessionId: string): boolean {
  const current = readWindowPayload(windowLabels.hostSessionIndicator);
  return current === null || current.sessionId === sessionId;
}

export interface HostSession {
  statusText: string;
  routeText: string;
  transport: SessionTransport | null;
  // the phase of the last transport report, for the window's own reactions
  phase: TransportDiagnostics["phase"] | null;
  // ends the session on this computer and with the service
  end(): void;
}

export function useHostSession(payload: HostSessionPayload | null): HostSession {
  const sessionId = payload?.sessionId ?? "";
  const [statusText, setStatusText] = useState(sessionId ? "Connecting" : "Session unavailable");
  const [route, setRoute] = useState<string | null>(null);
  const [phase, setPhase] = useState<HostSession["phase"]>(null);
  const [transport, setTransport] = useState<SessionTransport | null>(null);
  const endRef = useRef<() => Promise<void>>(async () => undefined);

  useEffect(() => {
    if (!sessionId) return;
    let tornDown = false;
    let ended: Promise<void> = Promise.resolve();
    let starting: Promise<void> = Promise.resolve();
    let running: SessionTransport | null = null;
    let routeTimer: ReturnType<typeof setInterval> | null = null;

    // Runs once, whichever comes first: the window's end, its close, its page going, unmounting.
    const end = (): Promise<void> => {
      if (tornDown) return ended;
      tornDown = true;
      if (routeTimer !== null) clearInterval(routeTimer);
      // The service is told at once, so the controller learns of the end without waiting.
      const owned = stillOwnsSession(sessionId);
      const disconnected = owned
        ? invoke("remote_session_disconnect", { sessionId, endReason: "host_disconnect" }).catch(() => undefined)
        : undefined;
      reportDiagnostic("host_indicator_session_ended", sessionId, { owned });
      // Before its transport exists, the start stops the signalling it began.
      const stopped = running ? running.stop("host_indicator_closed", false) : starting;
      ended = Promise.all([disconnected, stopped]).then(
        () => undefined,
        () => undefined,
      );
      return ended;
    };
    endRef.current = end;
    const stopHearingClose = onCloseRequested(end);
    const onPageHide = () => void end();

    const start = async () => {
      const { session, monitorId } = await startSignaling(sessionId, "host");
      if (tornDown) {
        // Ended while signalling started: it must not outlive the session.
        if (stillOwnsSession(sessionId)) await invoke("remote_signaling_stop").catch(() => undefined);
        return;
      }
      running = new SessionTransport(sessionId, session, monitorId, {
        onDiagnostics: (diagnostics) => {
          if (tornDown) return;
          setPhase(diagnostics.phase);
          const text = statusTextByPhase[diagnostics.phase];
          if (text) setStatusText(text);
        },
        onRemoteStream: () => undefined,
      });
      setTransport(running);
      await running.start();
      routeTimer = setInterval(() => {
        running
          ?.readConnectionStats()
          .then((stats) => !tornDown && setRoute(stats.route))
          .catch(() => undefined);
      }, ROUTE_POLL_MS);
    };
    starting = start().catch((failure) => {
      reportDiagnostic("host_session_start_failed", sessionId, { error: failureDiagnosticText(failure) });
      if (!tornDown) setStatusText("Connection failed");
    });

    window.addEventListener("pagehide", onPageHide);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      stopHearingClose();
      void end();
    };
  }, [sessionId]);

  return { statusText, routeText: routeText(route), transport, phase, end: () => void endRef.current() };
}

// The controller's road through one session: check the partner, ask, wait for the host's
// answer, connect, and close. The window draws what this hook holds.
import { useCallback, useEffect, useRef, useState } from "react";
import { invoke, reportDiagnostic } from "../core/bridge";
import { onCloseRequested } from "../core/closeRequests";
import { secondsUntil, parseExpiry } from "../core/countdown";
import { failureMessage } from "../core/failures";
import { withRenewedSession } from "../core/sessionRenewal";
import { closeControllerSessionWindow, showMainWindow } from "../core/windowManager";
import type { ControllerSessionPayload } from "../core/windowPayloads";
import { mapEndReason } from "../session/endReasons";
import type { TransportDiagnostics } from "../session/phases";
import type { HostSharingState } from "../session/protocol";
import { SessionTransport } from "../session/SessionTransport";
import { startSignaling } from "../session/signaling";
import { useExpiryCountdown } from "../session/useExpiryCountdown";
import { transportFailureText } from "./failureText";
import { readRequestProgress, type OutgoingRequest } from "./requestProgress";

export type ControllerStatus = "preparing" | "waiting" | "approved" | "connecting" | "connected" | "failed" | "ended";

const REQUEST_POLL_MS = 1_500;

const errorMessage = (failure: unknown, fallback: string) => (failure instanceof Error ? failure.message : failureMessage(failure, fallback));

export function useControllerSession(payload: ControllerSessionPayload | null) {
  const [status, setStatusState] = useState<ControllerStatus>("preparing");
  const [message, setMessage] = useState("Checking the remote device…");
  const [requestId, setRequestId] = useState("");
  const [expiresAt, setExpiresAt] = useState<string | null>(null);
  const [diagnostics, setDiagnostics] = useState<TransportDiagnostics | null>(null);
  const [stream, setStream] = useState<{ stream: MediaStream; sessionId: string } | null>(null);
  const [sharingState, setSharingState] = useState<HostSharingState>("active");
  const statusRef = useRef<ControllerStatus>("preparing");
  const sessionIdRef = useRef<string | null>(null);
  const transportRef = useRef<SessionTransport | null>(null);
  // The signalling start under way, until its transport exists.
  const startingRef = useRef<Promise<unknown> | null>(null);
  // Set once the window's session is ending, by whatever asked first.
  const endingRef = useRef<Promise<void> | null>(null);

  const setStatus = useCallback((next: ControllerStatus, text: string) => {
    statusRef.current = next;
    setStatusState(next);
    setMessage(text);
  }, []);

  const onDiagnostics = useCallback(
    (next: TransportDiagnostics) => {
      setDiagnostics(next);
      // A failure is final for this window; only closing it leaves the result view.
      if (statusRef.current === "failed" || statusRef.current === "ended") return;
      if (next.phase === "viewing") setStatus("connected", "");
      else if (next.phase === "reconnecting") setStatus("connecting", "Reconnecting…");
      else if (next.phase === "failed") setStatus("failed", transportFailureText(next.lastError));
      else if (next.phase === "ended") {
        setStream(null);
        setStatus("ended", "The remote session ended.");
      }
    },
    [setStatus],
  );

  const connect = useCallback(
    async (sessionId: string) => {
      if (sessionIdRef.current === sessionId) return;
      sessionIdRef.current = sessionId;
      setStatus("connecting", "Establishing secure connection…");
      try {
        const starting = startSignaling(sessionId, "controller");
        startingRef.current = starting;
        const { session, monitorId } = await starting.finally(() => (startingRef.current = null));
        // The window is ending: it has stopped this start, or stops what the start left.
        if (endingRef.current) return;
        const transport = new SessionTransport(sessionId, session, monitorId, {
          onDiagnostics,
          onRemoteStream: (received) => {
            if (!received) return;
            setStream({ stream: received, sessionId });
            reportDiagnostic("controller_video_stream_buffered", sessionId, { track_count: received.getTracks().length });
          },
          onSharingState: setSharingState,
        });
        transportRef.current = transport;
        await transport.start();
      } catch (failure) {
        if (statusRef.current !== "failed") setStatus("failed", errorMessage(failure, "The secure connection could not be established."));
      }
    },
    [onDiagnostics, setStatus],
  );

  // Ends what the window started, once: the transport, or a signalling start still under way
  // (stopped at once, without waiting for it, so it cannot leave a session behind), then the
  // session or the request with the service.
  const requestIdRef = useRef("");
  requestIdRef.current = requestId;
  const end = useCallback((cancelRequest: boolean, reason: string): Promise<void> => {
    endingRef.current ??= (async () => {
      setStream(null);
      // The start then fails, or its session is stopped, and it makes no transport.
      if (startingRef.current) await invoke("remote_signaling_stop").catch(() => undefined);
      const transport = transportRef.current;
      transportRef.current = null;
      await transport?.stop(reason, false);
      const sessionId = sessionIdRef.current;
      if (sessionId) {
        await invoke("remote_session_disconnect", { sessionId, endReason: mapEndReason(reason) }).catch(() => undefined);
      } else if (cancelRequest && requestIdRef.current) {
        await invoke("remote_request_action", { requestId: requestIdRef.current, action: "cancel" }).catch(() => undefined);
      }
    })();
    return endingRef.current;
  }, []);

  const close = useCallback(
    async (cancelRequest: boolean, reason = "controller_cancelled") => {
      if (endingRef.current) return;
      await end(cancelRequest, reason);
      await closeControllerSessionWindow().catch(() => undefined);
    },
    [end],
  );

  // Start: check the partner, then ask for the session.
  useEffect(() => {
    if (!payload) return;
    if (!payload.targetAccessCode) {
      setStatus("failed", "The temporary access code is unavailable.");
      return;
    }
    (async () => {
      const target = await invoke<{ may_request_connection: boolean; availability: string }>("remote_lookup", {
        publicDeviceId: payload.targetDeviceId,
      });
      if (!target.may_request_connection) throw new Error(`Target device is ${target.availability}.`);
      setMessage("Creating a protected connection request…");
      const created = await invoke<{ request_id: string; expires_at: string | null }>("remote_request_create", {
        targetPublicDeviceId: payload.targetDeviceId,
        passcode: payload.targetAccessCode,
        requestedMode: payload.mode,
        requestedPermissions: payload.permissions,
      });
      setRequestId(created.request_id);
      setExpiresAt(created.expires_at ?? null);
      setStatus("waiting", "Waiting for host acceptance…");
    })().catch((failure) => setStatus("failed", errorMessage(failure, "The connection request could not be created.")));
  }, [payload, setStatus]);

  // The poll runs only while the window waits for the host; an answer that arrives after the
  // wait is over changes nothing, so it can never overwrite a session under way. Like every
  // background call it renews the sign-in when the service's token has run out meanwhile.
  useEffect(() => {
    if (!requestId || status !== "waiting") return;
    let stopped = false;
    const round = async () => {
      try {
        const requests = await withRenewedSession(() => invoke<OutgoingRequest[]>("remote_requests", { incoming: false }));
        if (stopped || statusRef.current !== "waiting") return;
        const entry = requests.find((request) => request.request_id === requestId);
        if (entry && (entry.expires_at ?? null) !== expiresAt) setExpiresAt(entry.expires_at ?? null);
        const outcome = readRequestProgress(entry);
        if (outcome.kind === "approved") {
          setStatus("approved", "Host accepted. Preparing connection…");
          await connect(outcome.sessionId);
        } else if (outcome.kind === "closed") {
          setStatus("failed", outcome.message);
        }
      } catch {
        if (!stopped && statusRef.current === "waiting") setMessage("Waiting for host acceptance…");
      }
    };
    void round();
    const timer = setInterval(() => void round(), REQUEST_POLL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [requestId, status, expiresAt, connect, setStatus]);

  const countdownSeconds = useExpiryCountdown(expiresAt, status === "waiting", (deadline) => {
    if (!deadline) reportDiagnostic("controller_request_countdown_invalid_expiry", null, { requestId, expiryPresent: Boolean(expiresAt) });
  });

  useEffect(() => {
    if (status !== "waiting") return;
    const deadline = parseExpiry(expiresAt);
    if (deadline && secondsUntil(deadline.deadlineMs, Date.now()) === 0) void close(true, "request_timeout");
  }, [status, countdownSeconds, expiresAt, close]);

  // A window closed from outside ends like its own close control: the main window comes back
  // at once, then the session or the pending request ends. A page that goes any other way still
  // ends what it started.
  useEffect(() => {
    const stopHearingClose = onCloseRequested(() => {
      void showMainWindow().catch(() => undefined);
      return end(true, "controller_window_closed");
    });
    const onPageHide = () => void end(true, "controller_window_closed");
    window.addEventListener("pagehide", onPageHide);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      stopHearingClose();
      void end(true, "controller_window_closed");
    };
  }, [end]);

  return {
    status,
    message,
    countdownSeconds,
    diagnostics,
    stream,
    sharingStopped: sharingState === "stopped",
    transport: transportRef,
    close,
  };
}

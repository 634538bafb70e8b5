import { useEffect, useRef, useState } from "react";
import { invoke, reportDiagnostic } from "../core/bridge";
import { formatCountdown } from "../core/countdown";
import { closeHostRequestOverlay, openHostSessionIndicator } from "../core/windowManager";
import { windowLabels } from "../core/windowLabels";
import { readWindowPayload, type HostRequestPayload } from "../core/windowPayloads";
import { endReasonForRole } from "../session/endReasons";
import { useExpiryCountdown } from "../session/useExpiryCountdown";
import { decideApproval, declinedOnArrivalText, isDeclinedOnArrival, requestedAccessText, type HostAccessSettings } from "./approvalGrants";
import { failureDiagnosticText } from "./failureText";

const report = (stage: string, details: Record<string, unknown>, sessionId: string | null = null) =>
  reportDiagnostic(stage, sessionId, details);

// The strip at the top of the host's screen: who asks, for what, until when; Decline or Accept.
export function HostRequestOverlay() {
  const payload = readWindowPayload(windowLabels.hostRequestOverlay);
  const [busy, setBusy] = useState(false);
  const [errorText, setErrorText] = useState("");
  const rootRef = useRef<HTMLElement>(null);
  const requestId = payload?.requestId ?? null;
  const secondsLeft = useExpiryCountdown(payload?.expiresAt, true, (deadline) => {
    if (!deadline) {
      report("host_request_countdown_invalid_expiry", { requestId, expiryPresent: Boolean(payload?.expiresAt) });
      return;
    }
    const nowMs = Date.now();
    report("host_request_countdown_started", {
      requestId,
      expiryFormat: deadline.format,
      deadlineMs: deadline.deadlineMs,
      nowMs,
      remainingMs: deadline.deadlineMs - nowMs,
    });
  });

  // The strip takes the focus so that no key press lands on Accept by accident.
  useEffect(() => rootRef.current?.focus(), []);

  if (!payload) {
    return (
      <main className="remote-runtime-root host-request-runtime">
        <div className="host-request-copy">
          <span className="host-request-brand">BRENVOLY REMOTE</span>
          <strong>Request information unavailable</strong>
        </div>
      </main>
    );
  }

  if (isDeclinedOnArrival(payload.permissions ?? [])) {
    return (
      <main className="remote-runtime-root host-request-runtime" ref={rootRef} tabIndex={-1} aria-label="Remote access request">
        <div className="host-request-copy">
          <span className="host-request-brand">BRENVOLY</span>
          <strong>{(payload.requesterName || "A Brenvoly user") + " requested access"}</strong>
          <span className="host-request-error" role="status">{declinedOnArrivalText}</span>
        </div>
        <div className="host-request-actions">
          <button type="button" className="remote-runtime-button" onClick={() => void closeHostRequestOverlay().catch(() => undefined)}>
            Close
          </button>
        </div>
      </main>
    );
  }

  const run = async (action: (request: HostRequestPayload) => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    setErrorText("");
    await action(payload);
    setBusy(false);
  };

  return (
    <main className="remote-runtime-root host-request-runtime" ref={rootRef} tabIndex={-1} aria-label="Remote access request">
      <div className="host-request-copy">
        <span className="host-request-brand">BRENVOLY</span>
        <strong>{(payload.requesterName || "A Brenvoly user") + " requests access"}</strong>
        <span className="host-request-access">{requestedAccessText(payload.permissions ?? [])}</span>
        <time>{formatCountdown(secondsLeft)}</time>
        {errorText && <span className="host-request-error">{errorText}</span>}
      </div>
      <div className="host-request-actions">
        <button type="button" className="remote-runtime-button" disabled={busy} onClick={() => void run((request) => decline(request, setErrorText))}>
          Decline
        </button>
        <button type="button" className="remote-runtime-button primary" disabled={busy} onClick={() => void run((request) => accept(request, setErrorText))}>
          Accept
        </button>
      </div>
    </main>
  );
}

// A session still shown by an open indicator ends before the new one takes its place: its window
// is closed from here and cannot tell the service itself.
async function endReplacedHostSession(newSessionId: string): Promise<void> {
  const shown = readWindowPayload(windowLabels.hostSessionIndicator);
  if (!shown?.sessionId || shown.sessionId === newSessionId) return;
  await invoke("remote_session_disconnect", { sessionId: shown.sessionId, endReason: endReasonForRole("host") }).catch(() => undefined);
}

async function decline(request: HostRequestPayload, showError: (text: string) => void): Promise<void> {
  const { requestId } = request;
  report("host_request_decline_clicked", { requestId });
  try {
    await invoke("remote_request_action", { requestId, action: "decline" });
  } catch (failure) {
    report("host_request_decline_failed", { requestId, error: failureDiagnosticText(failure) });
    showError("Could not decline the request.");
    return;
  }
  // Declined: a strip that stays open is closed by the coordinator's next round.
  await closeHostRequestOverlay().catch(() => undefined);
}

async function accept(request: HostRequestPayload, showError: (text: string) => void): Promise<void> {
  const { requestId } = request;
  report("host_request_accept_clicked", { requestId });
  report("HOST_ACCEPT_CLICKED", { requestId });
  let sessionId: string;
  let granted: string[];
  try {
    const decision = decideApproval(request.permissions ?? [], await invoke<HostAccessSettings>("remote_settings_get"));
    if ("refusal" in decision) {
      showError(decision.refusal);
      return;
    }
    granted = decision.granted;
    const approved = await invoke<{ session_id: string }>("remote_request_approve", {
      requestId,
      grantedPermissions: granted,
      assessmentMode: null,
      studentConsent: false,
    });
    sessionId = approved.session_id;
    report("HOST_ACCEPT_SUCCEEDED", { requestId }, sessionId);
  } catch (failure) {
    report("host_request_accept_failed", { requestId, error: failureDiagnosticText(failure) });
    showError("Could not approve the remote request.");
    return;
  }

  // The request is approved now: the session either gets its indicator or is ended.
  await endReplacedHostSession(sessionId);
  try {
    await openHostSessionIndicator({
      sessionId,
      currentDeviceId: request.currentDeviceId,
      requestingDeviceId: request.requestingDeviceId,
      targetDeviceId: request.targetDeviceId,
      requesterName: request.requesterName,
      requestingDeviceName: request.requestingDeviceName,
      mode: request.mode,
      permissions: granted,
      startedAt: new Date().toISOString(),
    });
  } catch (failure) {
    report("host_session_indicator_failed", { requestId, error: failureDiagnosticText(failure) }, sessionId);
    await invoke("remote_session_disconnect", { sessionId, endReason: "failure" }).catch(() => undefined);
    showError("The session could not be started.");
    return;
  }
  // The coordinator closes a strip that is left open once the request is no longer pending.
  await closeHostRequestOverlay().catch(() => undefined);
}

// The host's two timed loops: the device heartbeat and the incoming-request poll. Each round
// schedules the next only when it has finished, and every wait checks whether to go on. Both
// renew the sign-in as the window's other background calls do.
import { invoke, reportDiagnostic } from "../core/bridge";
import { digitsOf } from "../core/displayFormats";
import { withRenewedSession } from "../core/sessionRenewal";
import { closeHostRequestOverlay, openHostRequestOverlay } from "../core/windowManager";
import { isDeclinedOnArrival } from "./approvalGrants";
import { hostErrorKind, hostErrorText, isRetryableHostError, retryDelay } from "./hostRetry";
import { selectIncomingRequest, type IncomingRequest } from "./requestSelection";

const HEARTBEAT_MS = 15_000;
const POLL_MS = 2_500;

const report = (stage: string, details: Record<string, unknown> = {}) => reportDiagnostic(stage, null, details);

async function pollingAllowed(): Promise<boolean> {
  return invoke<boolean>("host_lifecycle_polling_allowed").then((allowed) => allowed === true, () => false);
}

class Loop {
  stopped = false;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly round: () => Promise<number | null>, private readonly ended: () => boolean) {}

  // A round answers the wait before the next one, or null to end the loop.
  run = async (): Promise<void> => {
    this.timer = null;
    const next = await this.round();
    if (next !== null && !this.stopped && !this.ended()) this.timer = setTimeout(this.run, next);
  };

  stop(): void {
    this.stopped = true;
    if (this.timer !== null) clearTimeout(this.timer);
  }
}

export class HostRequestLoops {
  private exitRequested = false;
  private heartbeatAttempt = 0;
  private pollAttempt = 0;
  private openOverlayRequestId: string | null = null;
  // An overlay that tells of a request declined on arrival stays until its user closes it.
  private declinedRequestId: string | null = null;
  private lastSelectionKey = "";
  private lastFailureText = "";
  private remoteAccessSeen: "unknown" | "enabled" | "disabled" = "unknown";
  private pollStartReported = false;
  private readonly heartbeat = new Loop(() => this.heartbeatRound(), () => this.exitRequested);
  private readonly poll = new Loop(() => this.pollRound(), () => this.exitRequested);

  start(): void {
    report("host_heartbeat_started", { interval_ms: HEARTBEAT_MS });
    report("HOST_HEARTBEAT_STARTED");
    void this.heartbeat.run();
    report("host_request_coordinator_started");
    void this.poll.run();
  }

  requestExit(): void {
    this.exitRequested = true;
  }

  stop(): void {
    this.exitRequested = true;
    this.heartbeat.stop();
    this.poll.stop();
  }

  private over(loop: Loop): boolean {
    return loop.stopped || this.exitRequested;
  }

  private async heartbeatRound(): Promise<number | null> {
    if (!(await pollingAllowed()) || this.over(this.heartbeat)) return null;
    try {
      await withRenewedSession(() => invoke("remote_heartbeat"));
      if (this.over(this.heartbeat)) return null;
      this.heartbeatAttempt = 0;
      report("host_heartbeat_succeeded");
      return HEARTBEAT_MS;
    } catch (failure) {
      if (this.over(this.heartbeat)) return null;
      this.heartbeatAttempt += 1;
      const retryable = isRetryableHostError(failure);
      const delay = retryDelay(this.heartbeatAttempt, retryable ? 2_000 : 15_000, 60_000);
      const details = {
        error: hostErrorText(failure),
        error_kind: hostErrorKind(failure),
        retryable,
        retry_attempt: this.heartbeatAttempt,
        retry_delay_ms: delay,
      };
      report("host_heartbeat_failed", details);
      report("host_heartbeat_retry_scheduled", details);
      return delay;
    }
  }

  private async closeOverlay(reason: string): Promise<void> {
    const requestId = this.openOverlayRequestId;
    if (requestId === null) return;
    this.openOverlayRequestId = null;
    await closeHostRequestOverlay();
    report("host_request_overlay_closed", { requestId, reason });
  }

  private async pollRound(): Promise<number | null> {
    if (!(await pollingAllowed()) || this.over(this.poll)) return null;
    try {
      return await this.pollOnce();
    } catch (failure) {
      if (this.poll.stopped) return null;
      return this.pollFailed(failure);
    }
  }

  private async pollOnce(): Promise<number | null> {
    const settings = await invoke<{ remoteAccessEnabled: boolean }>("remote_settings_get");
    if (settings.remoteAccessEnabled === false) {
      if (this.remoteAccessSeen !== "disabled") {
        this.remoteAccessSeen = "disabled";
        report("host_remote_access_disabled");
      }
      await this.closeOverlay("remote_access_disabled");
      return POLL_MS;
    }
    if (this.remoteAccessSeen === "disabled") report("host_remote_access_reenabled");
    this.remoteAccessSeen = "enabled";
    if (!this.pollStartReported) {
      this.pollStartReported = true;
      report("host_incoming_request_poll_started", { interval_ms: POLL_MS });
      report("HOST_POLLING_STARTED", { interval_ms: POLL_MS });
    }
    const device = await invoke<{ deviceId: string } | null>("get_registered_device_info");
    const requests = await withRenewedSession(() => invoke<IncomingRequest[]>("remote_requests", { incoming: true }));
    if (this.over(this.poll)) return null;
    if (!device || typeof device.deviceId !== "string" || !Array.isArray(requests)) throw new Error("incomplete_host_poll_reply");
    const thisDeviceId = digitsOf(device.deviceId);
    this.pollAttempt = 0;
    report("host_incoming_request_poll_succeeded", { incomingCount: requests.length });

    const selection = selectIncomingRequest(requests, thisDeviceId);
    if (selection.key !== this.lastSelectionKey) {
      this.lastSelectionKey = selection.key;
      report(selection.stage, selection.details);
      if (selection.selected) {
        report("HOST_REQUEST_RECEIVED", {
          request_id: selection.selected.request_id,
          requesting_device_id: selection.selected.requesting_device.public_device_id,
        });
      }
    }
    if (this.lastFailureText) {
      this.lastFailureText = "";
      report("host_request_poll_recovered", { currentDeviceId: thisDeviceId, incomingCount: requests.length });
    }
    const request = selection.selected;
    if (!request) {
      if (this.openOverlayRequestId !== this.declinedRequestId) await this.closeOverlay("request_no_longer_pending");
      return POLL_MS;
    }
    if (request.request_id === this.openOverlayRequestId) return POLL_MS;
    if (isDeclinedOnArrival(request.requested_permissions ?? [])) {
      await invoke("remote_request_action", { requestId: request.request_id, action: "decline" });
      this.declinedRequestId = request.request_id;
      report("host_request_declined_on_arrival", { requestId: request.request_id, permissions: request.requested_permissions });
    }
    await this.openOverlay(request, thisDeviceId);
    return POLL_MS;
  }

  private async openOverlay(request: IncomingRequest, thisDeviceId: string): Promise<void> {
    const ids = {
      requestId: request.request_id,
      currentDeviceId: thisDeviceId,
      requestingDeviceId: request.requesting_device.public_device_id,
      targetDeviceId: thisDeviceId,
    };
    report("host_incoming_overlay_create_attempted", ids);
    try {
      await openHostRequestOverlay({
        ...ids,
        requesterName: request.requester.display_name,
        requestingDeviceName: request.requesting_device.name,
        requestingPlatform: request.requesting_device.platform,
        mode: request.requested_mode,
        permissions: request.requested_permissions,
        expiresAt: request.expires_at ?? "",
      });
    } catch (failure) {
      report("host_incoming_overlay_error", { requestId: request.request_id, error: hostErrorText(failure) });
      throw failure;
    }
    this.openOverlayRequestId = request.request_id;
    report("host_request_overlay_opened", ids);
  }

  private pollFailed(failure: unknown): number {
    const text = hostErrorText(failure);
    this.pollAttempt += 1;
    const retryable = isRetryableHostError(failure);
    const delay = retryDelay(this.pollAttempt, retryable ? 1_000 : 15_000, 30_000);
    const retry = { error_kind: hostErrorKind(failure), retryable, retry_attempt: this.pollAttempt, retry_delay_ms: delay };
    if (text !== this.lastFailureText) {
      this.lastFailureText = text;
      report("host_incoming_request_poll_failed", { error: text, ...retry });
      console.error("Brenvoly host request polling failed", failure);
    }
    report("host_incoming_request_poll_retry_scheduled", retry);
    return delay;
  }
}

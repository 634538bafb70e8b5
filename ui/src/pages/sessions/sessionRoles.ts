// Which part this device took in each session, read from the account's connection requests.

export interface RemoteSessionRecord {
  session_id: string;
  status: string;
  mode: string;
  started_at?: string | null;
  created_at: string;
}

export interface ConnectionRequestRecord {
  session_id?: string | null;
  requesting_device: { name: string; public_device_id: string };
}

export type EndReason = "host_disconnect" | "controller_disconnect";

export interface SessionRole {
  name: string;
  role: "Host" | "Controller";
  canTerminate: boolean;
  endReason: EndReason;
}

export const endableStatuses: readonly string[] = ["authorizing", "connecting", "connected", "reconnecting"];

export function isPendingStatus(status: string): boolean {
  return status === "authorizing" || status === "connecting";
}

const statusLabels: Record<string, string> = {
  authorizing: "Authorizing",
  connecting: "Connecting",
  connected: "Connected",
  reconnecting: "Reconnecting",
  ended: "Ended",
  failed: "Failed",
};

export function sessionStatusLabel(status: string): string {
  return statusLabels[status] ?? status;
}

// Outgoing requests are applied last, so a session in both lists takes the controller's role.
export function buildSessionRoles(
  incoming: readonly ConnectionRequestRecord[],
  outgoing: readonly ConnectionRequestRecord[],
  thisDeviceId: string | null,
): Map<string, SessionRole> {
  const roles = new Map<string, SessionRole>();
  for (const request of incoming) {
    if (!request.session_id) continue;
    roles.set(request.session_id, {
      name: request.requesting_device.name,
      role: "Host",
      canTerminate: false,
      endReason: "host_disconnect",
    });
  }
  for (const request of outgoing) {
    if (!request.session_id) continue;
    roles.set(request.session_id, {
      name: "Remote Brenvoly device",
      role: "Controller",
      canTerminate: request.requesting_device.public_device_id === thisDeviceId,
      endReason: "controller_disconnect",
    });
  }
  return roles;
}

export const endedFromElsewhereMessage = "This session must be ended from the participating device.";
export const stillActiveMessage = "The session is still active. Check your connection and try again.";

function failureAsText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  try {
    return JSON.stringify(failure) ?? "";
  } catch {
    return "";
  }
}

export function endFailureMessage(failure: unknown): string {
  return /participant|forbidden|403/i.test(failureAsText(failure)) ? endedFromElsewhereMessage : stillActiveMessage;
}

// After a failed disconnect the reloaded list decides: a session that is gone or ended was ended
// after all. A reload that failed as well proves nothing, so the failure stands.
export function endConfirmedByReload(reloaded: readonly RemoteSessionRecord[] | null, sessionId: string): boolean {
  if (reloaded === null) return false;
  const session = reloaded.find((candidate) => candidate.session_id === sessionId);
  return session === undefined || session.status === "ended";
}

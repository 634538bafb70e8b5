export const sessionEndReasons = [
  "controller_disconnect",
  "host_disconnect",
  "emergency_disconnect",
  "network_timeout",
  "authorization_expired",
  "device_revoked",
  "protected_assessment_started",
  "server_shutdown",
  "failure",
] as const;

export type SessionEndReason = (typeof sessionEndReasons)[number];

const localStopReasons: Record<string, SessionEndReason> = {
  request_timeout: "network_timeout",
  host_ended: "host_disconnect",
  controller_ended: "controller_disconnect",
  controller_cancelled: "controller_disconnect",
  controller_window_closed: "controller_disconnect",
};

export function mapEndReason(reason: string): SessionEndReason {
  if ((sessionEndReasons as readonly string[]).includes(reason)) return reason as SessionEndReason;
  return Object.prototype.hasOwnProperty.call(localStopReasons, reason) ? localStopReasons[reason]! : "failure";
}

export function endReasonForRole(role: string): SessionEndReason {
  return role === "host" ? "host_disconnect" : "controller_disconnect";
}

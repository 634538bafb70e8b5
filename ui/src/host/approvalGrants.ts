// What the host grants when its user accepts a request, from the request and the settings.

export interface HostAccessSettings {
  remoteAccessEnabled: boolean;
  screenView: boolean;
  remoteInput: boolean;
}

export type ApprovalDecision = { granted: string[] } | { refusal: string };

export function decideApproval(requested: readonly string[], settings: HostAccessSettings): ApprovalDecision {
  if (!settings.remoteAccessEnabled || !settings.screenView) return { refusal: "Remote screen access is disabled in Settings." };
  const granted = requested.filter((permission) => permission === "screen_view" || (permission === "remote_input" && settings.remoteInput));
  // Without the screen nothing of a session would work: refuse rather than approve an empty one.
  if (!granted.includes("screen_view")) return { refusal: "This request does not ask to view the screen." };
  return { granted };
}

// A request that does not ask for the screen cannot become a session here: it is declined on
// arrival and the host's user is only told so.
export function isDeclinedOnArrival(requested: readonly string[]): boolean {
  return !requested.includes("screen_view");
}

export const declinedOnArrivalText = "This request does not ask to view the screen, which is all this device shares. It was declined.";

// What the host's user is asked to allow, shown before Accept.
export function requestedAccessText(requested: readonly string[]): string {
  return requested.includes("remote_input") ? "View and control" : "View only";
}

import type { RemoteStatus } from "../session/RemoteSessionProvider";

export const FALLBACK_ACCOUNT_LABEL = "Brenvoly account";

export function accountLabel(email: string | null | undefined): string {
  return email ? email : FALLBACK_ACCOUNT_LABEL;
}

export function accountInitials(label: string): string {
  const local = label.trim().split("@")[0]!;
  const pieces = local.split(/[\s._-]+/).filter(Boolean);
  const initials =
    pieces.length >= 2 ? [...pieces[0]!][0]! + [...pieces[1]!][0]! : pieces.length === 1 ? [...pieces[0]!].slice(0, 2).join("") : "";
  return initials.toUpperCase() || "BR";
}

export function connectionDotClass(api: RemoteStatus["api"]): string {
  return { connected: "connection-dot-online", unavailable: "connection-dot-offline", unknown: "connection-dot-unknown" }[api];
}

export function serviceStatusText({ api, signaling }: Pick<RemoteStatus, "api" | "signaling">): string {
  if (api === "unavailable") return "Service unavailable";
  if (api === "unknown") return "Checking connection";
  if (signaling === "peer-connected") return "Connected";
  if (signaling === "waiting-peer") return "Waiting for peer";
  if (signaling === "connecting") return "Connecting";
  return "Secure connection";
}

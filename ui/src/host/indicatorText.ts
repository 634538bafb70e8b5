// The texts and states the host's session indicator draws.
import { formatMinutesSeconds } from "../core/displayFormats";

export type IndicatorState = "active" | "screen_paused" | "control_paused";

export function indicatorState(screenPaused: boolean, controlPaused: boolean): IndicatorState {
  if (screenPaused) return "screen_paused";
  return controlPaused ? "control_paused" : "active";
}


export function elapsedText(nowMs: number, startMs: number): string {
  const seconds = Math.max(0, Math.floor((nowMs - startMs) / 1000));
  return formatMinutesSeconds(seconds);
}

export function firstName(requesterName: string | undefined): string {
  return (requesterName ?? "").trim().split(/\s+/)[0] || "Remote user";
}

export function barTitle(statusText: string, state: IndicatorState, requesterName: string | undefined): string {
  if (state === "screen_paused") return "Screen sharing stopped";
  if (state === "control_paused") return "Remote control paused";
  return statusText === "Connected" ? `${firstName(requesterName)} is controlling this PC` : `Brenvoly ${statusText}`;
}

export function routeText(route: string | null): string {
  if (route === null) return "Connection route pending";
  return route === "relay" ? "Relayed connection" : "Direct connection";
}

// The indicator's status line for each transport phase; phases not listed change nothing.
export const statusTextByPhase: Partial<Record<string, string>> = {
  sharing: "Connected",
  connecting: "Connecting",
  reconnecting: "Reconnecting",
  failed: "Connection failed",
  ended: "Ended",
};

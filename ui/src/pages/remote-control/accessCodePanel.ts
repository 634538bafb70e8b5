// The access-code panel's state and its countdown, counted from the expiry's deadline so that
// a late timer never shows a stale time.

import { parseExpiry } from "../../core/countdown";
import { accessCodeSecondsLeft } from "./accessCodeSource";

export type AccessCodeState = "preparing-device" | "loading" | "refreshing" | "ready" | "error" | "offline";

export interface AccessCodePanel {
  state: AccessCodeState;
  code: string;
  secondsLeft: number;
  message: string;
}

export interface PanelState extends AccessCodePanel {
  // The expiry being counted down to; none for a code without expiry or one already past.
  deadlineMs: number | null;
}

export const expiredText = "The access code expired. Generate a new secure access code.";

export function countdownTo(expiresAt: string | null, nowMs: number): Pick<PanelState, "secondsLeft" | "deadlineMs"> {
  const secondsLeft = accessCodeSecondsLeft(expiresAt, nowMs);
  return { secondsLeft, deadlineMs: secondsLeft > 0 ? (parseExpiry(expiresAt)?.deadlineMs ?? null) : null };
}

export function showing(passcode: string, expiresAt: string | null, nowMs: number): PanelState {
  return { state: "ready", code: passcode, message: "", ...countdownTo(expiresAt, nowMs) };
}

export function tick(panel: PanelState, nowMs: number): PanelState {
  if (panel.deadlineMs === null) return panel;
  const secondsLeft = Math.max(0, Math.floor((panel.deadlineMs - nowMs) / 1000));
  if (secondsLeft > 0) return secondsLeft === panel.secondsLeft ? panel : { ...panel, secondsLeft };
  return { state: "error", code: "", secondsLeft: 0, deadlineMs: null, message: expiredText };
}

export const initialPanel: PanelState = { state: "preparing-device", code: "", secondsLeft: 0, deadlineMs: null, message: "" };


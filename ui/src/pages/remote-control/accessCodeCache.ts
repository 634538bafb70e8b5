// The window's one access-code source: it lives as long as the window's document, across
// page visits and sign-outs.

import { invoke } from "../../core/bridge";
import { withRenewedSession } from "../../core/sessionRenewal";
import { storageKeys } from "../../core/storageKeys";
import { createAccessCodeSource, type PasscodeStatusReply } from "./accessCodeSource";

function takePreloaded(deviceId: string): string | null {
  const key = storageKeys.preloadedAccessCode(deviceId);
  const stored = window.sessionStorage.getItem(key);
  if (stored !== null) window.sessionStorage.removeItem(key);
  return stored;
}

export const accessCodes = createAccessCodeSource({
  fetchStatus: () => withRenewedSession(() => invoke<PasscodeStatusReply>("remote_passcode_status")),
  takePreloaded,
  now: () => Date.now(),
});

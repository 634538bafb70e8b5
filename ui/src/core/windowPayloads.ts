import { storageKeys } from "./storageKeys";
import { windowLabels } from "./windowLabels";

export interface ControllerSessionPayload {
  requestId: string;
  currentDeviceId: string;
  requestingDeviceId: string;
  targetDeviceId: string;
  targetDeviceName: string;
  targetAccessCode: string;
  mode: "desktop" | "files";
  permissions: string[];
}

export interface HostRequestPayload {
  requestId: string;
  currentDeviceId: string;
  requestingDeviceId: string;
  targetDeviceId: string;
  requesterName: string;
  requestingDeviceName: string;
  requestingPlatform: string;
  mode: string;
  permissions: string[];
  expiresAt: string;
}

export interface HostSessionPayload {
  sessionId: string;
  currentDeviceId: string;
  requestingDeviceId: string;
  targetDeviceId: string;
  requesterName: string;
  requestingDeviceName: string;
  mode: string;
  permissions: string[];
  startedAt: string;
}

export interface HostEndPayload {
  sessionId: string;
  currentDeviceId: string;
  requesterName: string;
}

export interface WindowPayloads {
  [windowLabels.controllerSession]: ControllerSessionPayload;
  [windowLabels.hostRequestOverlay]: HostRequestPayload;
  [windowLabels.hostSessionIndicator]: HostSessionPayload;
  [windowLabels.hostEndConfirmation]: HostEndPayload;
}

export type PayloadWindow = keyof WindowPayloads;

export function writeWindowPayload<L extends PayloadWindow>(label: L, payload: WindowPayloads[L]): void {
  localStorage.setItem(storageKeys.windowPayload(label), JSON.stringify(payload));
}

// Secrets handed over in a payload stay in local storage only until the window has read them.
const secretFields: Partial<Record<PayloadWindow, readonly string[]>> = {
  [windowLabels.controllerSession]: ["targetAccessCode"],
};

function parsePayload(text: string | null): Record<string, unknown> | null {
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

function dropSecrets(label: PayloadWindow, payload: Record<string, unknown>): void {
  const fields = (secretFields[label] ?? []).filter((field) => field in payload);
  if (!fields.length) return;
  const rest = Object.fromEntries(Object.entries(payload).filter(([key]) => !fields.includes(key)));
  localStorage.setItem(storageKeys.windowPayload(label), JSON.stringify(rest));
}

// Absent, empty or malformed reads as null; each screen copes with that.
export function readWindowPayload<L extends PayloadWindow>(label: L): WindowPayloads[L] | null {
  const payload = parsePayload(localStorage.getItem(storageKeys.windowPayload(label)));
  if (payload) dropSecrets(label, payload);
  return payload as WindowPayloads[L] | null;
}

// At sign-out: no window payload keeps a secret that no window has read yet.
export function dropWindowPayloadSecrets(): void {
  for (const label of Object.keys(secretFields) as PayloadWindow[]) {
    const payload = parsePayload(localStorage.getItem(storageKeys.windowPayload(label)));
    if (payload) dropSecrets(label, payload);
  }
}

export function removeWindowPayload(label: PayloadWindow): void {
  localStorage.removeItem(storageKeys.windowPayload(label));
}

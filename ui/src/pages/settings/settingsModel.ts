// The user's settings as the page holds them, and the one combined switch.

export interface RemoteSettings {
  startWithWindows: boolean;
  keepRunningWhenClosed: boolean;
  openMinimized: boolean;
  openMinimizedConfigured: boolean;
  theme: string;
  remoteAccessEnabled: boolean;
  accessMode: string;
  lockAfterUnattendedSession: boolean;
  screenView: boolean;
  remoteInput: boolean;
  clipboardText: boolean;
  fileTransfer: boolean;
  screenshots: boolean;
  sessionRecording: boolean;
  qualityProfile: string;
  videoAcceleration: string;
}

// Shown until the stored record has been read; the same as the back end's defaults.
export const defaultRemoteSettings: RemoteSettings = {
  startWithWindows: true,
  keepRunningWhenClosed: true,
  openMinimized: false,
  openMinimizedConfigured: false,
  theme: "system",
  remoteAccessEnabled: true,
  accessMode: "ask_every_time",
  lockAfterUnattendedSession: false,
  screenView: true,
  remoteInput: true,
  clipboardText: false,
  fileTransfer: false,
  screenshots: false,
  sessionRecording: false,
  qualityProfile: "automatic",
  videoAcceleration: "automatic",
};

// The flags the user can change on the page; everything else is "Coming later".
export type LiveSwitch = "startWithWindows" | "keepRunningWhenClosed" | "openMinimized" | "remoteAccessEnabled" | "screenView" | "remoteInput";

// "Open minimized" counts only once the user has set it.
export function switchValue(settings: RemoteSettings, key: LiveSwitch): boolean {
  if (key === "openMinimized") return settings.openMinimizedConfigured && settings.openMinimized;
  return settings[key];
}

export function withSwitch(settings: RemoteSettings, key: LiveSwitch, value: boolean): RemoteSettings {
  if (key === "openMinimized") return { ...settings, openMinimized: value, openMinimizedConfigured: true };
  return { ...settings, [key]: value };
}

export type SaveState = "idle" | "saving" | "saved" | "failed";

export const savedStateLingerMs = 1800;

export interface DeviceInfo {
  deviceId: string;
  deviceName: string;
  platform: string;
  hostname: string;
  appVersion: string;
  relayRegion: string | null;
  relayConnected: boolean;
}

export interface AuthSnapshot {
  authenticated: boolean;
  email: string | null;
  device: DeviceInfo | null;
}

export type AuthStatus = "restoring" | "authenticated" | "signed-out" | "device-setup";

// The device list's records and the rules of its search and selection.

export interface RegisteredDevice {
  public_device_id: string;
  device_name: string;
  platform: string;
  app_version?: string | null;
  last_seen_at?: string | null;
  trusted: boolean;
  presence: string;
}

export interface DeviceListReply {
  items: RegisteredDevice[];
  total: number;
}

export function registeredDevicesText(count: number): string {
  return `${count} registered device${count === 1 ? "" : "s"}`;
}

export function matchesSearch(device: RegisteredDevice, search: string): boolean {
  return `${device.device_name} ${device.public_device_id}`.toLowerCase().includes(search.toLowerCase());
}

// A selection survives a reload; only the first load (nothing selected yet) picks the first device.
export function selectionAfterLoad(current: string, devices: readonly RegisteredDevice[]): string {
  return current || (devices[0]?.public_device_id ?? "");
}

export function isOnline(device: RegisteredDevice): boolean {
  return device.presence === "online";
}

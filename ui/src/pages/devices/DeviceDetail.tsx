import { localDateTime } from "../management/localDateTime";
import { isOnline, type RegisteredDevice } from "./deviceList";

export function DeviceDetail({ device, isThisDevice }: { device: RegisteredDevice; isThisDevice: boolean }) {
  const details: [string, string][] = [
    ["Device ID", device.public_device_id],
    ["Platform", device.platform],
    ["App version", device.app_version || "Unavailable"],
    ["Last active", device.last_seen_at ? localDateTime(device.last_seen_at) : "Unavailable"],
    ["Trust", device.trusted ? "Trusted device" : "Standard device"],
  ];
  return (
    <>
      <div className="device-summary">
        <div>
          <span className="eyebrow">DEVICE INFORMATION</span>
          <h2>{device.device_name}</h2>
          <p>{isThisDevice ? "This device" : "Registered Brenvoly device"}</p>
        </div>
        <div className={isOnline(device) ? "large-status" : "large-status offline"}>
          {device.presence}
        </div>
      </div>
      <dl className="detail-list">
        {details.map(([term, value]) => (
          <div key={term}>
            <dt>{term}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </>
  );
}

import { useCallback, useEffect, useRef, useState } from "react";
import { useAuth } from "../../auth/AuthProvider";
import { invoke } from "../../core/bridge";
import { LaptopIcon, RefreshIcon, SearchIcon } from "../../core/icons";
import { ManagementHeading } from "../management/ManagementHeading";
import { DeviceDetail } from "./DeviceDetail";
import { isOnline, matchesSearch, registeredDevicesText, selectionAfterLoad, type DeviceListReply, type RegisteredDevice } from "./deviceList";

export function DevicesPage() {
  const thisDeviceId = useAuth().snapshot?.device?.deviceId ?? null;
  const [devices, setDevices] = useState<RegisteredDevice[]>([]);
  const [selectedId, setSelectedId] = useState("");
  const [search, setSearch] = useState("");
  const [error, setError] = useState("");
  const mounted = useRef(true);

  const load = useCallback(() => {
    setError("");
    invoke<DeviceListReply>("remote_devices").then(
      (reply) => {
        if (!mounted.current) return;
        setDevices(reply.items);
        setSelectedId((current) => selectionAfterLoad(current, reply.items));
      },
      () => {
        if (mounted.current) setError("Registered devices could not be loaded.");
      },
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    load();
    return () => {
      mounted.current = false;
    };
  }, [load]);

  const listed = devices.filter((device) => matchesSearch(device, search));
  const selected = devices.find((device) => device.public_device_id === selectedId) ?? null;

  return (
    <section className="workspace-panel device-page">
      <div className="device-list-panel">
        <ManagementHeading
          eyebrow="MY DEVICES"
          title="Devices"
          description={registeredDevicesText(devices.length)}
          action={
            <button type="button" className="icon-button" aria-label="Refresh devices" onClick={load}>
              <RefreshIcon size={15} />
            </button>
          }
        />
        <label className="search-field">
          <SearchIcon size={15} />
          <span className="sr-only">Search devices</span>
          <input type="text" placeholder="Search devices" value={search} onChange={(event) => setSearch(event.target.value)} />
        </label>
        <div className="device-rows">
          {listed.map((device) => (
            <button
              key={device.public_device_id}
              type="button"
              className={device.public_device_id === selectedId ? "device-list-row selected" : "device-list-row"}
              onClick={() => setSelectedId(device.public_device_id)}
            >
              <span className="device-list-icon">
                <LaptopIcon size={16} />
              </span>
              <span className="device-list-copy">
                <strong>{device.device_name}</strong>
                <small>{device.public_device_id === thisDeviceId ? `This device · ${device.public_device_id}` : device.public_device_id}</small>
              </span>
              <span className={isOnline(device) ? "device-presence" : "device-presence offline"} />
            </button>
          ))}
        </div>
        {error && <p className="inline-message error-message">{error}</p>}
      </div>
      <div className="device-detail-panel">
        {selected ? (
          <DeviceDetail device={selected} isThisDevice={selected.public_device_id === thisDeviceId} />
        ) : (
          <div className="empty-workspace">
            <LaptopIcon size={34} />
            <h3>No device selected</h3>
            <p>Select a registered device to see its information.</p>
          </div>
        )}
      </div>
    </section>
  );
}

// "Allow remote control": this device's ID and access code, which a partner needs.

import { ClipboardIcon, CopyIcon, RefreshIcon, ShieldCheckIcon } from "../../core/icons";
import type { DeviceInfo } from "../../auth/authRecords";
import { formatMinutesSeconds, formatPartnerId } from "../../core/displayFormats";
import { formatAccessCodeDisplay } from "./partnerInput";
import type { AccessCodePanel } from "./accessCodePanel";
import { useClipboardMark } from "./useClipboardMark";

function expiryLine({ state, secondsLeft, message }: AccessCodePanel): string {
  switch (state) {
    case "refreshing":
      return "Refreshing access code…";
    case "preparing-device":
      return "Waiting for registered device identity";
    case "loading":
      return "Requesting a secure access code from Brenvoly";
    case "ready":
      return secondsLeft > 0 ? `Expires in ${formatMinutesSeconds(secondsLeft)}` : "This code stays active until you generate a new one.";
    default:
      return message || "Ready for incoming requests";
  }
}

function CodeDisplay({ panel }: { panel: AccessCodePanel }) {
  if (panel.code) return <strong className="passcode-value">{formatAccessCodeDisplay(panel.code)}</strong>;
  if (panel.state === "preparing-device" || panel.state === "loading") {
    return (
      <span className="passcode-loading">
        <span className="connection-spinner" />
        {panel.state === "loading" ? "Generating access code…" : "Preparing this device…"}
      </span>
    );
  }
  return <strong className="passcode-unavailable">Access code unavailable</strong>;
}

export function DeviceCredentials({ device, panel, onGenerate }: { device: DeviceInfo | null; panel: AccessCodePanel; onGenerate: (refresh: boolean) => void }) {
  const { copied, failed, copy } = useClipboardMark();
  const busy = panel.state === "loading" || panel.state === "refreshing" || panel.state === "preparing-device";
  return (
    <section className="flat-section allow-control">
      <div className="section-title">
        <span className="eyebrow">ALLOW REMOTE CONTROL</span>
        <h2>Your device information</h2>
      </div>
      <div className="credential-layout">
        <div className="credential-item">
          <span>Device ID</span>
          <div>
            <strong>{device ? formatPartnerId(device.deviceId) : "Loading..."}</strong>
            <button
              type="button"
              className="inline-icon-button"
              title="Copy device ID"
              aria-label={copied === "device-id" ? "Device ID copied" : "Copy device ID"}
              disabled={!device}
              onClick={() => device && copy("device-id", device.deviceId)}
            >
              {copied === "device-id" ? <ShieldCheckIcon size={16} /> : <CopyIcon size={16} />}
            </button>
          </div>
        </div>
        <div className="credential-divider" />
        <div className="credential-item">
          <span>Your access code</span>
          <div className="passcode-value-row">
            <CodeDisplay panel={panel} />
            <button
              type="button"
              className={panel.state === "refreshing" ? "inline-icon-button rotating" : "inline-icon-button"}
              title="Generate new code"
              aria-label="Generate new code"
              disabled={busy}
              onClick={() => onGenerate(panel.code !== "")}
            >
              <RefreshIcon size={16} />
            </button>
            <button
              type="button"
              className="inline-icon-button"
              title="Copy access code"
              aria-label={copied === "passcode" ? "Access code copied" : "Copy access code"}
              disabled={!panel.code || panel.state === "loading"}
              onClick={() => copy("passcode", panel.code)}
            >
              {copied === "passcode" ? <ShieldCheckIcon size={16} /> : <ClipboardIcon size={16} />}
            </button>
          </div>
          <small className={`passcode-expiry passcode-${panel.state}`} aria-live="polite">
            {expiryLine(panel)}
          </small>
        </div>
        <span className="sr-only" aria-live="polite">
          {copied === "device-id" ? "Device ID copied" : copied === "passcode" ? "Access code copied" : ""}
        </span>
      </div>
      {failed && (
        <p className="copy-failure" role="alert">
          {failed === "device-id" ? "The device ID could not be copied." : "The access code could not be copied."}
        </p>
      )}
      <div className="permission-line">
        <ShieldCheckIcon size={15} />
        Approval will be required when signaling is available
      </div>
    </section>
  );
}

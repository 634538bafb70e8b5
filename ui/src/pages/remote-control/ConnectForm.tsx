// "Control remote device": partner ID, access code, connection type and Connect.

import { useRef, useState, type KeyboardEvent } from "react";
import { LockIcon } from "../../core/icons";
import { matchingRecentPartners } from "./partnerInput";
import type { useConnectForm } from "./useConnectForm";

const listCloseDelayMs = 120;

export function ConnectForm({ form }: { form: ReturnType<typeof useConnectForm> }) {
  const { partner, accessCode, mode, requestControl, recentPartners } = form.fields;
  const [listOpen, setListOpen] = useState(false);
  const closeTimer = useRef<number | undefined>(undefined);
  const suggestions = matchingRecentPartners(recentPartners, partner);
  const listShown = listOpen && suggestions.length > 0;

  const onKey = (event: KeyboardEvent<HTMLInputElement>, closesList: boolean) => {
    if (closesList && (event.key === "Enter" || event.key === "Escape")) setListOpen(false);
    if (event.key === "Enter") form.connect();
  };

  return (
    <section className="flat-section control-device">
      <div className="section-title">
        <span className="eyebrow">CONTROL REMOTE DEVICE</span>
        <h2>Connect to a remote partner</h2>
      </div>
      <label className="field-label" htmlFor="partner-id">
        Partner ID
      </label>
      <div className="connect-fields">
        <div className="partner-id-field">
          <input
            id="partner-id"
            type="text"
            role="combobox"
            inputMode="numeric"
            maxLength={11}
            autoComplete="off"
            placeholder="Enter partner ID"
            aria-autocomplete="list"
            aria-controls="recent-partner-suggestions"
            aria-expanded={listShown}
            value={partner}
            onChange={(event) => form.typePartner(event.target.value)}
            onFocus={() => {
              window.clearTimeout(closeTimer.current);
              setListOpen(true);
            }}
            onBlur={() => {
              closeTimer.current = window.setTimeout(() => setListOpen(false), listCloseDelayMs);
            }}
            onKeyDown={(event) => onKey(event, true)}
          />
          {listShown && (
            <div className="partner-id-suggestions" id="recent-partner-suggestions" role="listbox">
              <div className="partner-suggestions-heading">Recent partner IDs</div>
              {suggestions.map((entry) => (
                <button
                  key={entry}
                  type="button"
                  role="option"
                  aria-selected={false}
                  onMouseDown={(event) => {
                    event.preventDefault();
                    form.pickRecent(entry);
                    setListOpen(false);
                  }}
                >
                  <span>{entry}</span>
                  <small>Previously connected</small>
                </button>
              ))}
            </div>
          )}
        </div>
        <input
          type="password"
          aria-label="Access code"
          autoComplete="current-password"
          placeholder="K7Q2-M9XA"
          value={accessCode}
          onChange={(event) => form.typeAccessCode(event.target.value)}
          onKeyDown={(event) => onKey(event, false)}
        />
      </div>
      <div className="connection-options">
        <span>Connection type</span>
        <div className="segmented-control">
          {(["desktop", "files"] as const).map((type) => (
            <button key={type} type="button" className={mode === type ? "active" : undefined} onClick={() => form.setMode(type)}>
              {type === "desktop" ? "Desktop" : "Files"}
            </button>
          ))}
        </div>
      </div>
      {mode === "desktop" && (
        <label className="remote-control-request">
          <input type="checkbox" checked={requestControl} onChange={(event) => form.setRequestControl(event.target.checked)} />
          Request mouse and keyboard control (host must explicitly approve)
        </label>
      )}
      <button type="button" className="primary-connect" disabled={partner.trim() === ""} onClick={form.connect}>
        Connect
      </button>
      <div className="secure-note">
        <LockIcon size={14} />
        Connected is shown only after a real remote video track is received.
      </div>
    </section>
  );
}

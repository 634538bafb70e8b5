import type { HostSessionPayload } from "../core/windowPayloads";
import { groupDigits } from "../core/displayFormats";

interface PanelProps {
  payload: HostSessionPayload | null;
  routeText: string;
  elapsed: string;
  screenPaused: boolean;
  controlPaused: boolean;
  busy: boolean;
  onCollapse(): void;
  onToggleSharing(): void;
  onToggleControl(): void;
  onEnd(): void;
  onMinimal(): void;
}

// The indicator's controls: who is connected, what they may do, and the buttons to change it.
export function HostIndicatorPanel(props: PanelProps) {
  const { payload, screenPaused, controlPaused, busy } = props;
  const controlGranted = payload?.permissions?.includes("remote_input") ?? false;
  const deviceId = groupDigits(payload?.requestingDeviceId ?? "") || "Device ID unavailable";
  const controlText = !controlGranted ? "Mouse and keyboard unavailable" : controlPaused ? "Mouse and keyboard paused" : "Mouse and keyboard";
  return (
    <section className="host-indicator-panel" aria-label="Host session controls">
      <header>
        <div>
          <h2>{payload?.requesterName || "Remote user"}</h2>
          <div>{`${payload?.requestingDeviceName || "Controller device"} · ${deviceId}`}</div>
          <div>{`${props.routeText} · ${props.elapsed}`}</div>
        </div>
        <button type="button" className="host-indicator-collapse" title="Collapse controls" aria-label="Collapse controls" onClick={props.onCollapse}>
          ⌄
        </button>
      </header>
      <div className="host-indicator-permissions">
        <h3>Active permissions</h3>
        <div className={screenPaused ? "paused" : "active"}>
          <span aria-hidden="true">{screenPaused ? "■" : "●"}</span>
          {screenPaused ? "Screen sharing stopped" : "Screen viewing"}
        </div>
        <div className={controlGranted && !controlPaused ? "active" : "paused"}>
          <span aria-hidden="true">➚</span>
          {controlText}
        </div>
        <div className="unavailable">— Clipboard unavailable</div>
        <div className="unavailable">— File transfer unavailable</div>
      </div>
      <div className="host-indicator-actions">
        <button type="button" disabled={busy} onClick={props.onToggleSharing}>
          {screenPaused ? "Resume sharing" : "Stop sharing"}
        </button>
        <button type="button" disabled={busy || !controlGranted} onClick={props.onToggleControl}>
          {controlPaused ? "Resume control" : "Pause control"}
        </button>
        <button type="button" className="danger" onClick={props.onEnd}>
          End session
        </button>
      </div>
      <button type="button" className="host-indicator-minimize-all" onClick={props.onMinimal}>
        Show minimal indicator
      </button>
    </section>
  );
}

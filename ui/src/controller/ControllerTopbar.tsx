import { useState } from "react";
import type { ConnectionStats } from "../session/connectionStats";
import type { TransportDiagnostics } from "../session/phases";
import { stepZoom, type PictureLayout } from "./pictureGeometry";

type Popover = "none" | "view" | "session" | "stats";

const layoutNames: Record<PictureLayout, string> = { fit: "Fit window", fill: "Fill window", actual: "Actual size" };

interface TopbarProps {
  deviceId: string;
  duration: string;
  resolution: string;
  diagnostics: TransportDiagnostics | null;
  stats: ConnectionStats;
  layout: PictureLayout;
  zoom: number;
  reconnecting: boolean;
  onLayout(layout: PictureLayout): void;
  onZoom(zoom: number): void;
  onHide(): void;
  onReconnect(): void;
  onDisconnect(): void;
  onFullscreen(): void;
}

const shown = (value: string | number | null | undefined, suffix = "") =>
  value === null || value === undefined || value === "" ? "Unavailable" : `${value}${suffix}`;

export function ControllerTopbar(props: TopbarProps) {
  const [popover, setPopover] = useState<Popover>("none");
  const toggle = (which: Popover) => setPopover((open) => (open === which ? "none" : which));
  const { diagnostics, stats } = props;
  const statRows: [string, string][] = [
    ["ICE", shown(diagnostics?.iceConnectionState)],
    ["Peer", shown(diagnostics?.peerConnectionState)],
    ["Session channel", shown(diagnostics?.sessionChannelState)],
    ["Control channel", shown(diagnostics?.dataChannelState)],
    ["Route", shown(stats.route)],
    ["Protocol", shown(stats.protocol)],
    ["Round trip", shown(stats.roundTripTimeMs, " ms")],
    ["Frame rate", shown(stats.framesPerSecond, " FPS")],
    ["Packet loss", shown(stats.packetsLost)],
    ["Resolution", diagnostics ? shown(props.resolution) : "Remote desktop"],
  ];

  return (
    <header className="controller-topbar">
      <div className="controller-topbar-session">
        <button type="button" className="controller-topbar-status" onClick={() => toggle("stats")}>
          Connected
        </button>
        <span className="controller-topbar-divider" aria-hidden="true" />
        <span title="Remote device">{props.deviceId}</span>
        <span className="controller-topbar-divider" aria-hidden="true" />
        <time>{props.duration}</time>
      </div>
      <nav className="controller-topbar-actions" aria-label="Remote session controls">
        <button type="button" aria-expanded={popover === "view"} onClick={() => toggle("view")}>
          View
        </button>
        <button type="button" title="Fullscreen (F11)" onClick={props.onFullscreen}>
          Fullscreen
        </button>
        <button type="button" aria-expanded={popover === "session"} onClick={() => toggle("session")}>
          More <span aria-hidden="true">▾</span>
        </button>
        <span className="controller-topbar-divider" aria-hidden="true" />
        <button type="button" className="disconnect" onClick={props.onDisconnect}>
          Disconnect
        </button>
      </nav>
      {popover === "view" && (
        <div className="controller-topbar-popover view-menu">
          {(Object.keys(layoutNames) as PictureLayout[]).map((layout) => (
            <button type="button" key={layout} className={layout === props.layout ? "selected" : undefined} onClick={() => props.onLayout(layout)}>
              {layoutNames[layout]}
            </button>
          ))}
          <div className="controller-zoom-row">
            <button type="button" onClick={() => props.onZoom(stepZoom(props.zoom, -1))}>
              −
            </button>
            <span>{props.zoom}%</span>
            <button type="button" onClick={() => props.onZoom(stepZoom(props.zoom, 1))}>
              +
            </button>
          </div>
          <button type="button" onClick={() => props.onZoom(100)}>
            Reset zoom
          </button>
          <button type="button" onClick={props.onHide}>
            Hide controls
          </button>
        </div>
      )}
      {popover === "session" && (
        <div className="controller-topbar-popover session-menu">
          <button type="button" disabled={props.reconnecting} onClick={props.onReconnect}>
            {props.reconnecting ? "Reconnecting…" : "Reconnect"}
          </button>
          <button type="button" onClick={() => setPopover("stats")}>
            Connection statistics
          </button>
          <div className="controller-shortcuts">
            <span>Keyboard shortcuts</span>
            <small>F11 Fullscreen · Ctrl + wheel Zoom</small>
          </div>
        </div>
      )}
      {popover === "stats" && (
        <div className="controller-topbar-popover stats-popover">
          <h3>Connection statistics</h3>
          <dl>
            {statRows.map(([name, value]) => (
              <div key={name}>
                <dt>{name}</dt>
                <dd>{value}</dd>
              </div>
            ))}
          </dl>
        </div>
      )}
    </header>
  );
}

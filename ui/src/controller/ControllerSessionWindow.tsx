import { useEffect, useRef, useState } from "react";
import { windowCommands } from "../core/windowCommands";
import { formatCountdown } from "../core/countdown";
import { windowLabels } from "../core/windowLabels";
import { readWindowPayload } from "../core/windowPayloads";
import { emptyConnectionStats, type ConnectionStats } from "../session/connectionStats";
import { formatPartnerId, twoDigits } from "../core/displayFormats";
import { ControllerStage } from "./ControllerStage";
import { ControllerTopbar } from "./ControllerTopbar";
import type { PictureLayout } from "./pictureGeometry";
import { useControllerSession } from "./useControllerSession";

const STATS_POLL_MS = 2_000;

const waitingHeadings: Record<string, string> = {
  preparing: "Preparing connection",
  waiting: "Waiting for host acceptance",
  approved: "Establishing connection",
  connecting: "Establishing connection",
};

function durationText(seconds: number): string {
  return [Math.floor(seconds / 3600), Math.floor(seconds / 60) % 60, seconds % 60].map(twoDigits).join(":");
}

function WindowControls({ closeLabel, onClose }: { closeLabel: string; onClose(): void }) {
  return (
    <div className="controller-result-window-controls" role="group" aria-label="Window controls">
      <button type="button" className="controller-result-window-control" title="Minimize" aria-label="Minimize" onClick={() => void windowCommands.minimize(windowLabels.controllerSession).catch(() => undefined)}>
        −
      </button>
      <button type="button" className="controller-result-window-control close" title={closeLabel} aria-label={closeLabel} onClick={onClose}>
        ✕
      </button>
    </div>
  );
}

export function ControllerSessionWindow() {
  // Read once: the access code leaves local storage with the first read.
  const [payload] = useState(() => readWindowPayload(windowLabels.controllerSession));
  const session = useControllerSession(payload);
  const [layout, setLayout] = useState<PictureLayout>("fit");
  const [zoom, setZoom] = useState(100);
  const [controlsHidden, setControlsHidden] = useState(false);
  const [reconnecting, setReconnecting] = useState(false);
  const [connectedSeconds, setConnectedSeconds] = useState(0);
  const [stats, setStats] = useState<ConnectionStats>(emptyConnectionStats);
  const connectedRef = useRef<HTMLDivElement>(null);
  const connected = session.status === "connected";

  useEffect(() => {
    if (!connected) return;
    const readStats = () => session.transport.current?.readConnectionStats().then(setStats, () => undefined);
    readStats();
    const clock = setInterval(() => setConnectedSeconds((seconds) => seconds + 1), 1_000);
    const statsTimer = setInterval(readStats, STATS_POLL_MS);
    return () => {
      clearInterval(clock);
      clearInterval(statsTimer);
    };
  }, [connected, session.transport]);

  const fullscreen = () => void connectedRef.current?.requestFullscreen().catch(() => undefined);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "F11") return;
      event.preventDefault();
      if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
      else fullscreen();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const reconnect = async () => {
    setReconnecting(true);
    await session.transport.current?.reconnect().catch(() => false);
    setReconnecting(false);
  };

  if (connected) {
    return (
      <div className="remote-runtime-root controller-session-runtime" ref={connectedRef}>
        {controlsHidden ? (
          <button type="button" className="controller-topbar-restore" title="Show session bar" onClick={() => setControlsHidden(false)}>
            Show controls
          </button>
        ) : (
          <ControllerTopbar
            deviceId={formatPartnerId(payload?.targetDeviceId ?? "")}
            duration={durationText(connectedSeconds)}
            resolution={session.diagnostics?.remoteResolution ?? ""}
            diagnostics={session.diagnostics}
            stats={stats}
            layout={layout}
            zoom={zoom}
            reconnecting={reconnecting}
            onLayout={setLayout}
            onZoom={setZoom}
            onHide={() => setControlsHidden(true)}
            onReconnect={() => void reconnect()}
            onDisconnect={() => void session.close(false, "controller_disconnect")}
            onFullscreen={fullscreen}
          />
        )}
        <ControllerStage
          stream={session.stream}
          layout={layout}
          zoom={zoom}
          sharingStopped={session.sharingStopped}
          sendControl={(event) => session.transport.current?.sendControl(event) ?? false}
          onZoom={setZoom}
          onNearTop={() => setControlsHidden(false)}
        />
      </div>
    );
  }

  if (session.status === "failed" || session.status === "ended") {
    return (
      <div className="remote-runtime-root controller-session-runtime">
        <WindowControls closeLabel="Cancel and return to Remote Access" onClose={() => void session.close(true, "controller_window_closed")} />
        <section className={`remote-runtime-error ${session.status}`}>
          <h1>{session.status === "ended" ? "Session ended" : "Connection failed"}</h1>
          <p>{session.message}</p>
        </section>
      </div>
    );
  }

  const waiting = session.status === "waiting";
  return (
    <div className="remote-runtime-root controller-session-runtime">
      <WindowControls closeLabel="Close session window" onClose={() => void session.close(true, "controller_window_closed")} />
      <section className="controller-waiting">
        <div className="controller-waiting-dots" aria-hidden="true">
          <span />
          <span />
          <span />
        </div>
        <h1>{waitingHeadings[session.status] ?? waitingHeadings.preparing}</h1>
        <p>{session.message}</p>
        {waiting && <time className="controller-countdown">{formatCountdown(session.countdownSeconds)}</time>}
        <button type="button" className="remote-runtime-button" onClick={() => void session.close(true, "controller_cancelled")}>
          Cancel request
        </button>
      </section>
    </div>
  );
}

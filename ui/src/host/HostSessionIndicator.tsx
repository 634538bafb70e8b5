import { useEffect, useState } from "react";
import { closeHostSessionIndicator, openHostEndConfirmation, resizeHostSessionIndicator } from "../core/windowManager";
import { windowLabels } from "../core/windowLabels";
import { readWindowPayload } from "../core/windowPayloads";
import type { IndicatorMode } from "../core/windowPlacement";
import { parseExpiry } from "../core/countdown";
import { HostIndicatorPanel } from "./HostIndicatorPanel";
import { PulsingDot } from "./PulsingDot";
import { barTitle, elapsedText, indicatorState } from "./indicatorText";
import { useHostSession } from "./useHostSession";

const COLLAPSE_AFTER_MS = 6_500;
const CLOSE_AFTER_END_MS = 800;

// The host's always-on-top sign that a session runs, with the controls to pause or end it.
export function HostSessionIndicator() {
  const [payload] = useState(() => readWindowPayload(windowLabels.hostSessionIndicator));
  const session = useHostSession(payload);
  const [mode, setModeState] = useState<IndicatorMode>("bar");
  const [userChoseMode, setUserChoseMode] = useState(false);
  const [now, setNow] = useState(() => Date.now());
  const [startMs] = useState(() => parseExpiry(payload?.startedAt)?.deadlineMs ?? Date.now());
  const [screenPaused, setScreenPaused] = useState(false);
  const [controlPaused, setControlPaused] = useState(false);
  const [busy, setBusy] = useState(false);

  const setMode = (next: IndicatorMode, byUser: boolean) => {
    setModeState(next);
    if (byUser) setUserChoseMode(true);
    resizeHostSessionIndicator(next).catch(() => undefined);
  };

  useEffect(() => {
    resizeHostSessionIndicator("bar").catch(() => undefined);
    const clock = setInterval(() => setNow(Date.now()), 1_000);
    return () => clearInterval(clock);
  }, []);

  useEffect(() => {
    if (userChoseMode) return;
    const timer = setTimeout(() => setMode("minimal", false), COLLAPSE_AFTER_MS);
    return () => clearTimeout(timer);
  }, [userChoseMode]);

  useEffect(() => {
    if (session.phase === "reconnecting" || session.phase === "failed") setMode("bar", false);
    // A failed session is over as much as an ended one: its transport has stopped.
    if (session.phase !== "ended" && session.phase !== "failed") return;
    const timer = setTimeout(() => {
      session.end();
      closeHostSessionIndicator().catch(() => undefined);
    }, CLOSE_AFTER_END_MS);
    return () => clearTimeout(timer);
    // Only a change of phase reacts here.
  }, [session.phase]);

  // A controller's clicks move the focus at will, and a button it holds down keeps the host's
  // own pointer from reaching this window: while it may control, the controls stay open until
  // the host's user folds them.
  const controllerMayControl = Boolean(payload?.permissions?.includes("remote_input")) && !controlPaused && !screenPaused;
  useEffect(() => {
    if (mode !== "controls") return;
    const toBar = () => setMode("bar", false);
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && toBar();
    window.addEventListener("keydown", onKey);
    if (!controllerMayControl) window.addEventListener("blur", toBar);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("blur", toBar);
    };
  }, [mode, controllerMayControl]);

  const state = indicatorState(screenPaused, controlPaused);
  const elapsed = elapsedText(now, startMs);

  const toggle = async (change: () => Promise<boolean> | undefined, apply: () => void) => {
    if (busy || !session.transport) return;
    setBusy(true);
    try {
      if (await change()) {
        apply();
        setMode("bar", false);
      }
    } catch {
      // the display stays as it was
    } finally {
      setBusy(false);
    }
  };

  const toggleSharing = () => {
    const target = !screenPaused;
    return toggle(
      () => session.transport?.setHostScreenSharingPaused(target),
      () => {
        setScreenPaused(target);
        if (target) setControlPaused(true);
      },
    );
  };

  const toggleControl = () => {
    const target = !controlPaused;
    return toggle(() => session.transport?.setHostRemoteControlPaused(target), () => setControlPaused(target));
  };

  const endSession = () => {
    if (!payload) return;
    openHostEndConfirmation({ sessionId: payload.sessionId, currentDeviceId: payload.currentDeviceId, requesterName: payload.requesterName }).catch(
      () => undefined,
    );
  };

  const rootClass = `remote-runtime-root host-indicator-runtime ${mode}`;
  if (mode === "minimal") {
    const label = `Brenvoly Remote session active · ${session.statusText}`;
    return (
      <main className={rootClass}>
        <button type="button" className={`host-indicator-minimal ${state.replace("_", "-")}`} title={label} aria-label={label} onClick={() => setMode("bar", true)}>
          {state === "screen_paused" ? <span aria-hidden="true">■</span> : state === "control_paused" ? <span className="pause-symbol">Ⅱ</span> : <PulsingDot />}
        </button>
      </main>
    );
  }
  if (mode === "bar") {
    return (
      <main className={rootClass}>
        <button type="button" className="host-indicator-summary" aria-label="Open host session controls" onClick={() => setMode("controls", true)}>
          <span className={`host-indicator-dot${state === "active" ? "" : " paused"}`} />
          <strong>{barTitle(session.statusText, state, payload?.requesterName)}</strong>
          <time>{elapsed}</time>
          <span aria-hidden="true">⌃</span>
        </button>
        <button type="button" className="host-indicator-collapse" title="Show minimal safety indicator" aria-label="Show minimal safety indicator" onClick={() => setMode("minimal", true)}>
          −
        </button>
      </main>
    );
  }
  return (
    <main className={rootClass}>
      <HostIndicatorPanel
        payload={payload}
        routeText={session.routeText}
        elapsed={elapsed}
        screenPaused={screenPaused}
        controlPaused={controlPaused}
        busy={busy}
        onCollapse={() => setMode("bar", false)}
        onToggleSharing={() => void toggleSharing()}
        onToggleControl={() => void toggleControl()}
        onEnd={endSession}
        onMinimal={() => setMode("minimal", true)}
      />
    </main>
  );
}

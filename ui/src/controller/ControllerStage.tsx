import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { reportDiagnostic } from "../core/bridge";
import type { ControlEvent } from "../session/protocol";
import { HeldInput, heldModifierRefreshMs, mouseButtonNames, wheelEvent } from "./heldInput";
import { mapPointerToVideo, nextZoomStep, type PictureLayout } from "./pictureGeometry";
import { watchVideoInterruption } from "./videoInterruption";

interface StageProps {
  stream: { stream: MediaStream; sessionId: string } | null;
  layout: PictureLayout;
  zoom: number;
  sharingStopped: boolean;
  // answers whether the event went to the host
  sendControl(event: ControlEvent): boolean;
  onZoom(zoom: number): void;
  onNearTop(): void;
}

// The host's picture, and the user's mouse and keyboard on it turned into the host's input.
export function ControllerStage({ stream, layout, zoom, sharingStopped, sendControl, onZoom, onNearTop }: StageProps) {
  const stageRef = useRef<HTMLDivElement>(null);
  const videoRef = useRef<HTMLVideoElement>(null);
  const held = useRef(new HeldInput());
  const [videoInterrupted, setVideoInterrupted] = useState(false);

  const send = (event: ControlEvent) => {
    if (sendControl(event)) held.current.note(event);
  };

  // Whatever is held down when the picture or the window loses focus is released on the host.
  const releaseHeld = () => {
    for (const release of held.current.releaseAll()) sendControl(release);
  };

  useEffect(() => {
    window.addEventListener("blur", releaseHeld);
    return () => window.removeEventListener("blur", releaseHeld);
  });

  // The picture goes away while reconnecting, too: nothing stays pressed meanwhile.
  useEffect(() => releaseHeld, []);

  // A modifier held without events is kept down on the host by sending its press again. The
  // timer outlives renders, so it sends through the latest props.
  const sendLatest = useRef(send);
  sendLatest.current = send;
  useEffect(() => {
    const timer = window.setInterval(() => {
      for (const press of held.current.quietModifierPresses(performance.now())) sendLatest.current(press);
    }, heldModifierRefreshMs / 2);
    return () => window.clearInterval(timer);
  }, []);

  useEffect(() => {
    const video = videoRef.current;
    if (!video || !stream) return;
    const { sessionId } = stream;
    const trackCount = stream.stream.getTracks().length;
    if (video.srcObject !== stream.stream) {
      video.srcObject = stream.stream;
      reportDiagnostic("controller_video_element_attached", sessionId, { track_count: trackCount });
    }
    video.play().then(
      () => reportDiagnostic("controller_video_play_succeeded", sessionId, {}),
      (error: unknown) => reportDiagnostic("controller_video_play_failed", sessionId, { error: error instanceof Error ? error.name : "play_rejected" }),
    );
    const track = stream.stream.getVideoTracks()[0];
    const stopWatching = track ? watchVideoInterruption(track, setVideoInterrupted) : undefined;
    return () => {
      stopWatching?.();
      if (video.srcObject === stream.stream) video.srcObject = null;
      setVideoInterrupted(false);
    };
  }, [stream]);

  useEffect(() => {
    if (!sharingStopped) setVideoInterrupted(false);
  }, [sharingStopped]);

  // The zoom is the one style set from the script; the stylesheet does the rest.
  useEffect(() => {
    videoRef.current?.style.setProperty("transform", `scale(${zoom / 100})`);
  }, [zoom]);

  // Wheel listeners must not be passive to keep the page from scrolling.
  useEffect(() => {
    const video = videoRef.current;
    if (!video) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      if (event.ctrlKey) onZoom(nextZoomStep(zoom, event.deltaY));
      else send(wheelEvent(event.deltaX, event.deltaY));
    };
    video.addEventListener("wheel", onWheel, { passive: false });
    return () => video.removeEventListener("wheel", onWheel);
  });

  const onPointerMove = (event: PointerEvent<HTMLVideoElement>) => {
    const stage = stageRef.current;
    const video = videoRef.current;
    if (!stage || !video) return;
    const rect = stage.getBoundingClientRect();
    if (event.clientY - rect.top < 12) onNearTop();
    const position = mapPointerToVideo(
      {
        stageWidth: stage.clientWidth,
        stageHeight: stage.clientHeight,
        videoWidth: video.videoWidth,
        videoHeight: video.videoHeight,
        layout,
        zoom,
        scrollLeft: stage.scrollLeft,
        scrollTop: stage.scrollTop,
      },
      event.clientX - rect.left,
      event.clientY - rect.top,
    );
    if (position) send({ kind: "pointer_move", ...position });
  };

  const onButton = (event: PointerEvent<HTMLVideoElement>, down: boolean) => {
    const button = mouseButtonNames[event.button];
    if (down) {
      videoRef.current?.focus();
      // The release then arrives even when the pointer has left the picture.
      event.currentTarget.setPointerCapture(event.pointerId);
    }
    if (button) send({ kind: "mouse_button", button, down });
  };

  // Repeats go too: the host does not repeat a held key on its own.
  const onKey = (event: KeyboardEvent<HTMLVideoElement>, down: boolean) => {
    event.preventDefault();
    send({ kind: "key", code: event.code, down });
  };

  const overlay = sharingStopped
    ? { marker: "stopped", title: "Screen sharing paused", text: "The host temporarily stopped screen sharing." }
    : videoInterrupted
      ? { marker: "interrupted", title: "Remote video interrupted", text: "The remote video stream was interrupted. The session is still connected." }
      : null;

  return (
    <div className={`controller-session-stage layout-${layout}`} ref={stageRef}>
      <video
        ref={videoRef}
        className="controller-runtime-video"
        autoPlay
        playsInline
        muted
        tabIndex={0}
        onPointerMove={onPointerMove}
        onPointerDown={(event) => onButton(event, true)}
        onPointerUp={(event) => onButton(event, false)}
        onKeyDown={(event) => onKey(event, true)}
        onKeyUp={(event) => onKey(event, false)}
        onContextMenu={(event) => event.preventDefault()}
        onBlur={releaseHeld}
      />
      {overlay && (
        <div className="controller-sharing-state-overlay" role="status" aria-live="polite">
          <span className={`controller-sharing-state-dot ${overlay.marker}`} aria-hidden="true" />
          <h2>{overlay.title}</h2>
          <p>{overlay.text}</p>
        </div>
      )}
    </div>
  );
}

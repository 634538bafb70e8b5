// Whether the host's picture has stopped coming. A remote track mutes whenever no frame has
// arrived for under a second, and the host sends a still picture only about once a second, so a
// mute counts as an interruption only once it lasts; an ended track counts at once.
export const INTERRUPTION_AFTER_MUTE_MS = 3000;

type TrackEvents = Pick<MediaStreamTrack, "addEventListener" | "removeEventListener">;

// Calls `onChange` as the interruption starts and ends; answers the function that stops watching.
export function watchVideoInterruption(
  track: TrackEvents,
  onChange: (interrupted: boolean) => void,
  afterMuteMs = INTERRUPTION_AFTER_MUTE_MS,
): () => void {
  let pending: ReturnType<typeof setTimeout> | undefined;
  const cancelPending = () => {
    clearTimeout(pending);
    pending = undefined;
  };
  const muted = () => {
    pending ??= setTimeout(() => onChange(true), afterMuteMs);
  };
  const unmuted = () => {
    cancelPending();
    onChange(false);
  };
  const ended = () => {
    cancelPending();
    onChange(true);
  };
  track.addEventListener("mute", muted);
  track.addEventListener("unmute", unmuted);
  track.addEventListener("ended", ended);
  return () => {
    cancelPending();
    track.removeEventListener("mute", muted);
    track.removeEventListener("unmute", unmuted);
    track.removeEventListener("ended", ended);
  };
}

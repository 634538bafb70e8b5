// How a transport's phase follows the peer connection. A working session never falls back to
// "connecting" because of a re-offer or an ICE restart.
import type { PeerRole } from "./protocol";

export type TransportPhase = "preparing" | "negotiating" | "connecting" | "viewing" | "sharing" | "reconnecting" | "failed" | "ended";

export interface TransportDiagnostics {
  phase: TransportPhase;
  signalingState: string;
  iceConnectionState: string;
  peerConnectionState: string;
  dataChannelState: "disabled" | "open" | "closed";
  sessionChannelState: "disabled" | "open" | "closed";
  remoteResolution: string;
  lastError: string;
}

export const initialDiagnostics: Readonly<TransportDiagnostics> = Object.freeze({
  phase: "preparing",
  signalingState: "closed",
  iceConnectionState: "closed",
  peerConnectionState: "closed",
  dataChannelState: "disabled",
  sessionChannelState: "disabled",
  remoteResolution: "—",
  lastError: "",
});

export interface PhaseContext {
  role: PeerRole;
  phase: TransportPhase;
  // the controller has the host's video track
  videoReceived: boolean;
}

// The phase of a live session for this role, or null while there is none yet.
function livePhase({ role, videoReceived }: PhaseContext): TransportPhase | null {
  if (role === "host") return "sharing";
  return videoReceived ? "viewing" : null;
}

export function phaseOnPeerState(state: string, context: PhaseContext): TransportPhase {
  switch (state) {
    case "connected":
      return livePhase(context) ?? context.phase;
    // A failed connection is being recovered (ICE restart, then the failure timer); only the
    // transport's stop makes it final.
    case "disconnected":
    case "failed":
      return "reconnecting";
    default:
      return context.phase;
  }
}

// After an offer or answer has been applied.
export function phaseAfterNegotiation(peerState: string, context: PhaseContext): TransportPhase {
  return peerState === "connected" ? (livePhase(context) ?? "connecting") : "connecting";
}

// Ends the owner or the peer asks for; every other stop reason is an error code.
const normalEndReasons: ReadonlySet<string> = new Set([
  "peer_disconnected",
  "client_cleanup",
  "host_indicator_closed",
  "host_disconnect",
  "controller_window_closed",
  "controller_cancelled",
  "controller_disconnect",
  "request_timeout",
  "emergency_disconnect",
]);

export function isNormalEnd(reason: string): boolean {
  return normalEndReasons.has(reason);
}

export function finalPhase(reason: string): TransportPhase {
  return isNormalEnd(reason) ? "ended" : "failed";
}

// The codes this transport itself gives a failure; any other lastError is a reason or code that
// the peer or the service sent.
export const transportFailureCodes: ReadonlySet<string> = new Set([
  "screen_view_permission_required",
  "transport_start_failed",
  "ice_signal_failed",
  "signaling_receive_failed",
  "wrong_session_signal",
  "screen_capture_start_failed",
  "signaling_error",
  "webrtc_failed",
  "connect_timeout",
  "capture_bridge_frame_failed",
  "control_channel_failed",
]);

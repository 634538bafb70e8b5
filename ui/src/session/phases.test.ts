import { describe, expect, it } from "vitest";
import { finalPhase, phaseAfterNegotiation, phaseOnPeerState, type PhaseContext } from "./phases";

const host = (phase: PhaseContext["phase"]): PhaseContext => ({ role: "host", phase, videoReceived: false });
const controller = (phase: PhaseContext["phase"], videoReceived = true): PhaseContext => ({ role: "controller", phase, videoReceived });

describe("the phase follows the peer connection", () => {
  it.each([
    ["host connects", "connected", host("connecting"), "sharing"],
    ["host recovers after a failure", "connected", host("reconnecting"), "sharing"],
    ["controller connects before the video", "connected", controller("connecting", false), "connecting"],
    ["controller recovers after a restart", "connected", controller("reconnecting"), "viewing"],
    ["controller connected after a re-offer's answer", "connected", controller("connecting"), "viewing"],
    ["a drop", "disconnected", controller("viewing"), "reconnecting"],
    ["a failure still being recovered", "failed", host("sharing"), "reconnecting"],
    ["checking changes nothing", "connecting", controller("negotiating", false), "negotiating"],
  ] as const)("%s", (_name, state, context, phase) => {
    expect(phaseOnPeerState(state, context)).toBe(phase);
  });
});

describe("a re-offer or restart on a working session", () => {
  it.each([
    ["host answering a re-offer while connected", "connected", host("sharing"), "sharing"],
    ["controller applying a restart answer while connected", "connected", controller("viewing"), "viewing"],
    ["first negotiation", "new", host("negotiating"), "connecting"],
    ["controller connected but without video yet", "connected", controller("negotiating", false), "connecting"],
    ["a restart while the connection is down", "failed", controller("reconnecting"), "connecting"],
  ] as const)("%s", (_name, peerState, context, phase) => {
    expect(phaseAfterNegotiation(peerState, context)).toBe(phase);
  });
});

describe("how a stopped transport ends", () => {
  it.each([
    ["peer_disconnected", "ended"],
    ["host_indicator_closed", "ended"],
    ["controller_window_closed", "ended"],
    ["controller_disconnect", "ended"],
    ["emergency_disconnect", "ended"],
    ["wrong_session_signal", "failed"],
    ["signaling_error", "failed"],
    ["session_revoked", "failed"],
    ["webrtc_failed", "failed"],
    ["connect_timeout", "failed"],
    ["screen_view_permission_required", "failed"],
  ])("%s ends %s", (reason, phase) => {
    expect(finalPhase(reason)).toBe(phase);
  });
});

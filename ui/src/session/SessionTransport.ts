// The peer-to-peer side of one remote session in one window: the peer connection, its
// signalling over the back end's relay, the host's screen as video and the two data channels.
import { invoke, reportDiagnostic } from "../core/bridge";
import { failureDetail } from "../core/failures";
import { connectionStatsFrom, emptyConnectionStats, selectedCandidatePair, statsEntries, type ConnectionStats } from "./connectionStats";
import { startCapture, HostVideo } from "./hostVideo";
import { askLowestPlayoutDelay } from "./playoutDelay";
import { answerHostRequest } from "./hostSessionRequests";
import {
  candidateErrorDetails,
  candidateProtocolFromText,
  classifyIceCandidate,
  createBrenvolyIceDiagnostics,
  getBrenvolyRtcConfiguration,
  getIceCandidateText,
  summarizeBrenvolyIceServers,
  trace,
  type IceDiagnostics,
} from "./ice";
import { createInputChain } from "./inputChain";
import { finalPhase, initialDiagnostics, isNormalEnd, phaseAfterNegotiation, phaseOnPeerState, type TransportDiagnostics } from "./phases";
import {
  capabilitiesByRole,
  CONTROL_CHANNEL_LABEL,
  createSessionMessage,
  createSessionResponse,
  readControlMessage,
  receivedCapabilities,
  SESSION_CHANNEL_LABEL,
  stampMonitor,
  validateSessionMessage,
  type ControlEvent,
  type HostSharingState,
  type PeerRole,
  type SessionCapabilities,
  type SessionMessage,
} from "./protocol";
import { ownsLiveSession, receiveSignal, sendSignal, type MonitorInfo, type SignalingMessage, type SignalingSession } from "./signaling";

export interface TransportCallbacks {
  onDiagnostics(diagnostics: TransportDiagnostics): void;
  onRemoteStream(stream: MediaStream | null): void;
  onCapabilities?(capabilities: SessionCapabilities): void;
  onSharingState?(state: HostSharingState): void;
}

const SIGNAL_POLL_MS = 40;
const SIGNALS_PER_PASS = 8;
const FAILURE_TIMEOUT_MS = 12_000;
const REOFFER_DELAY_MS = 1_000;
// What a peer can make the page hold: candidates that wait for the description, and requests
// on the session channel being answered at once. Beyond these the peer's messages are dropped.
export const MAX_PENDING_CANDIDATES = 64;
export const MAX_HOST_REQUESTS_IN_FLIGHT = 8;
// With the peer absent the controller would re-offer for ever and the host wait for an offer
// for ever; past this either gives up, and so does an ICE restart that is never answered.
export const CONNECT_TIMEOUT_MS = 45_000;

const NO_RELAY_AT_FAILURE = "No relay ICE candidate was observed. Configure TURN if host/srflx candidates cannot connect.";

const errorText = (failure: unknown) => failureDetail(failure, "unknown_transport_failure");

export class SessionTransport {
  private readonly role: PeerRole;
  private readonly grants: readonly string[];
  private readonly iceServers: NonNullable<SignalingSession["ice_servers"]>;
  private pc: RTCPeerConnection | null = null;
  private channel: RTCDataChannel | null = null;
  private sessionChannel: RTCDataChannel | null = null;
  private signalPoll: ReturnType<typeof setInterval> | null = null;
  private failureTimer: ReturnType<typeof setTimeout> | null = null;
  private connectTimer: ReturnType<typeof setTimeout> | null = null;
  private pendingCandidates: RTCIceCandidateInit[] = [];
  private stopped = false;
  private signalReceiveInFlight = false;
  private hostVideo: HostVideo | null = null;
  private hostVideoStartPromise: Promise<void> | null = null;
  private hostScreenSharingPaused = false;
  private hostRemoteControlPaused = false;
  private pendingHostSharingState: HostSharingState | null = null;
  private remoteHostSharingState: HostSharingState = "active";
  private videoReceived = false;
  private iceRestartAttempted = false;
  private iceRestartCompleted = false;
  private iceDiagnostics: IceDiagnostics = createBrenvolyIceDiagnostics();
  private diagnostics: TransportDiagnostics = { ...initialDiagnostics };
  private readonly input = createInputChain({
    inject: (event) => invoke("desktop_control_input", { sessionId: this.sessionId, event }),
    releaseAll: () => invoke("desktop_control_release_all"),
  });
  // Starts and stops of capture, one at a time: a stop asked for after a start never runs
  // before it.
  private captureSteps: Promise<unknown> = Promise.resolve();
  private hostRequestsInFlight = 0;

  constructor(
    readonly sessionId: string,
    snapshot: SignalingSession,
    private monitorId: string,
    private readonly callbacks: TransportCallbacks,
  ) {
    this.role = snapshot.peer_role === "host" ? "host" : "controller";
    this.grants = [...snapshot.granted_permissions];
    this.iceServers = snapshot.ice_servers ?? [];
  }

  private has(grant: string): boolean {
    return this.grants.includes(grant);
  }

  private emit(stage: string, details: Record<string, unknown> = {}): void {
    reportDiagnostic(stage, this.sessionId, details);
  }

  private emitWithRole(stage: string, details: Record<string, unknown> = {}): void {
    this.emit(stage, { role: this.role, ...details });
  }

  private milestone(name: string, details: Record<string, unknown> = {}): void {
    trace(name);
    this.emitWithRole(name, details);
  }

  private publish(fields: Partial<TransportDiagnostics>): void {
    this.diagnostics = { ...this.diagnostics, ...fields };
    this.callbacks.onDiagnostics(this.diagnostics);
  }

  private phaseContext() {
    return { role: this.role, phase: this.diagnostics.phase, videoReceived: this.videoReceived };
  }

  private candidateTypes() {
    const ice = this.iceDiagnostics;
    return {
      relay_candidate_seen: ice.relayCandidateSeen,
      local_candidate_types: [...ice.localCandidateTypes],
      remote_candidate_types: [...ice.remoteCandidateTypes],
    };
  }

  private reportRelayMissing(explanation: string): void {
    const { local_candidate_types, remote_candidate_types } = this.candidateTypes();
    this.emitWithRole("relay_candidate_missing", { local_candidate_types, remote_candidate_types, explanation });
  }

  private reportIceFailure(reason: string): void {
    const ice = this.iceDiagnostics;
    this.emitWithRole("ice_failure_summary", {
      reason,
      gathering_state: ice.gatheringState,
      ice_state: ice.iceState,
      peer_state: ice.peerState,
      ...this.candidateTypes(),
    });
  }

  async start(): Promise<void> {
    this.emitWithRole("transport_start", { grants: this.grants });
    try {
      await this.startPeer();
    } catch (failure) {
      // A transport that could not start holds nothing open.
      const code = this.diagnostics.lastError || "transport_start_failed";
      if (!this.stopped) await this.stop(code, false);
      throw failure;
    }
  }

  private async startPeer(): Promise<void> {
    if (this.role === "host" && !this.has("screen_view")) {
      this.emitWithRole("capture_authorization_rejected", { reason: "screen_view_missing" });
      this.publish({ phase: "failed", lastError: "screen_view_permission_required" });
      throw new Error("screen_view_permission_required");
    }
    const configuration = getBrenvolyRtcConfiguration(this.iceServers);
    const summaries = summarizeBrenvolyIceServers(configuration);
    const turnCount = summaries.filter((summary) => summary.hasTurn).length;
    const pc = new RTCPeerConnection(configuration);
    this.pc = pc;
    this.iceDiagnostics = createBrenvolyIceDiagnostics();
    this.milestone("WEBRTC_PEER_CREATED");
    this.emitWithRole("ice_configuration_resolved", {
      bundlePolicy: configuration.bundlePolicy,
      iceCandidatePoolSize: configuration.iceCandidatePoolSize,
      iceTransportPolicy: "all",
      iceServers: summaries,
      iceUrls: summaries.flatMap((summary) => summary.urls),
      hasTurnServer: turnCount > 0,
    });
    const source = this.iceServers.length > 0 ? "signaling_ticket" : turnCount > 0 ? "local_runtime" : "stun_default";
    this.emitWithRole("ice_server_configuration_loaded", { source });
    this.emit("ice_server_count", { count: summaries.length });
    this.emit("stun_server_count", { count: summaries.filter((summary) => summary.hasStun).length });
    this.emit("turn_server_count", { count: turnCount });
    if (turnCount === 0) this.emitWithRole("turn_configuration_missing");
    this.emitWithRole("peer_connection_created");
    this.bindPeerConnectionHandlers(pc);

    if (this.role === "controller") {
      pc.addTransceiver("video", { direction: "recvonly" });
      this.emitWithRole("controller_video_receiver_configured", { direction: "recvonly" });
      if (this.has("remote_input")) this.bindChannel(pc.createDataChannel(CONTROL_CHANNEL_LABEL, { ordered: true }));
      this.bindSessionChannel(pc.createDataChannel(SESSION_CHANNEL_LABEL, { ordered: true }));
    }
    this.armConnectTimer();
    this.publish({
      phase: "negotiating",
      signalingState: pc.signalingState,
      iceConnectionState: pc.iceConnectionState,
      peerConnectionState: pc.connectionState,
    });
    this.signalPoll = setInterval(() => void this.pollSignals(), SIGNAL_POLL_MS);
    await this.pollSignals();
    // A stop during the first pass (the peer left, the window closed) ends the start here.
    if (this.stopped || this.role !== "controller") return;

    this.publish({ phase: "negotiating" });
    const offer = await pc.createOffer();
    this.milestone("WEBRTC_OFFER_CREATED");
    await pc.setLocalDescription(offer);
    if (this.stopped) return;
    await this.send("session_offer", { sdp: offer.sdp ?? "" });
    trace("OFFER_SENT");
    this.emitWithRole("offer_sent");
  }

  private armConnectTimer(): void {
    if (this.connectTimer !== null || this.stopped) return;
    this.connectTimer = setTimeout(() => void this.fail("connect_timeout"), CONNECT_TIMEOUT_MS);
  }

  private send(type: string, payload: Record<string, unknown>): Promise<unknown> {
    return sendSignal(type, this.sessionId, payload);
  }

  private bindPeerConnectionHandlers(pc: RTCPeerConnection): void {
    pc.onicecandidate = ({ candidate }) => {
      if (!candidate) {
        trace("ICE_LOCAL_COMPLETE");
        this.emitWithRole("ice_local_complete");
        return;
      }
      const { candidate_type, protocol } = this.classify(candidate, "local");
      this.emitWithRole("ice_candidate_generated", { candidate_type, protocol });
      this.emitWithRole("ice_candidate_classified", { direction: "local", candidate_type, protocol, ...this.candidateTypes() });
      this.send("ice_candidate", candidate.toJSON() as Record<string, unknown>).then(
        () => {
          trace("ICE_CANDIDATE_SENT");
          this.emitWithRole("ICE_CANDIDATE_SENT", { candidate_type, protocol });
        },
        () => void this.fail("ice_signal_failed"),
      );
    };
    pc.onicecandidateerror = (event) => {
      const error = event as RTCPeerConnectionIceErrorEvent;
      this.emitWithRole("ice_candidate_error", candidateErrorDetails(error));
    };
    pc.onconnectionstatechange = () => this.onPeerState(pc.connectionState);
    pc.oniceconnectionstatechange = () => {
      const state = pc.iceConnectionState;
      this.iceDiagnostics.iceState = state;
      this.milestone(`ICE_CONNECTION_STATE=${state}`);
      this.emitWithRole("ice_connection_state", { state });
      if (state === "disconnected" || state === "failed") {
        if (!this.iceDiagnostics.relayCandidateSeen) this.reportRelayMissing(NO_RELAY_AT_FAILURE);
        this.reportIceFailure(state);
      }
      this.publish({ iceConnectionState: state });
    };
    pc.onicegatheringstatechange = () => {
      const state = pc.iceGatheringState;
      this.iceDiagnostics.gatheringState = state;
      this.emitWithRole("ice_gathering_state", { state });
      if (state === "complete" && !this.iceDiagnostics.relayCandidateSeen) {
        this.reportRelayMissing("ICE gathering completed without a relay candidate.");
      }
    };
    pc.onsignalingstatechange = () => this.publish({ signalingState: pc.signalingState });
    pc.ontrack = (event) => {
      trace("VIDEO_TRACK_RECEIVED");
      this.emitWithRole("video_track_received", { kind: event.track.kind, ready_state: event.track.readyState });
      this.videoReceived = true;
      askLowestPlayoutDelay(event.receiver);
      this.callbacks.onRemoteStream(event.streams[0] ?? new MediaStream([event.track]));
      this.publish({ phase: "viewing" });
    };
    pc.ondatachannel = ({ channel }) => {
      if (channel.label === SESSION_CHANNEL_LABEL) this.bindSessionChannel(channel);
      else if (channel.label === CONTROL_CHANNEL_LABEL && this.has("remote_input")) this.bindChannel(channel);
      else channel.close();
    };
  }

  // Classifies a candidate and records its type; relay candidates are reported on their own.
  private classify(candidate: unknown, direction: "local" | "remote" | "remote_pending") {
    const text = getIceCandidateText(candidate);
    const candidate_type = classifyIceCandidate(text);
    const protocol = candidateProtocolFromText(text);
    const types = direction === "local" ? this.iceDiagnostics.localCandidateTypes : this.iceDiagnostics.remoteCandidateTypes;
    types.add(candidate_type);
    if (candidate_type === "relay") {
      this.iceDiagnostics.relayCandidateSeen = true;
      this.emitWithRole("relay_candidate", { direction, protocol });
      if (direction !== "remote_pending") this.emitWithRole("relay_candidate_found", { direction, protocol });
    }
    return { candidate_type, protocol };
  }

  private onPeerState(state: RTCPeerConnectionState): void {
    this.iceDiagnostics.peerState = state;
    this.milestone(`PEER_CONNECTION_STATE=${state}`);
    this.emitWithRole("peer_connection_state", { state });
    this.publish({ peerConnectionState: state, phase: phaseOnPeerState(state, this.phaseContext()) });
    // The link may come back, but no key-up can pass meanwhile: nothing stays held until then.
    if (this.role === "host" && (state === "disconnected" || state === "failed")) void this.input.release().catch(() => undefined);
    if (state === "connected") {
      this.milestone("REMOTE_SESSION_CONNECTED");
      this.clearTimer("failureTimer");
      this.clearTimer("connectTimer");
      if (this.iceRestartAttempted && !this.iceRestartCompleted) {
        this.iceRestartCompleted = true;
        this.emitWithRole("ice_restart_completed");
      }
      void this.logSelectedCandidatePair();
    } else if (state === "failed") {
      this.reportIceFailure("peer_connection_failed");
      this.emitWithRole("webrtc_connection_failed", { relay_candidate_seen: this.iceDiagnostics.relayCandidateSeen });
      if (this.role === "controller" && !this.iceRestartAttempted) void this.attemptIceRestart();
      else if (this.failureTimer === null) {
        this.failureTimer = setTimeout(() => void this.stop("webrtc_failed", false), FAILURE_TIMEOUT_MS);
      }
    }
  }

  private clearTimer(name: "failureTimer" | "connectTimer"): void {
    const timer = this[name];
    if (timer !== null) clearTimeout(timer);
    this[name] = null;
  }

  private async logSelectedCandidatePair(): Promise<void> {
    try {
      const pair = selectedCandidatePair(statsEntries(await this.pc!.getStats()));
      if (!pair) return;
      this.emitWithRole("selected_candidate_pair");
      this.emit("selected_local_candidate_type", pair.local);
      this.emit("selected_remote_candidate_type", pair.remote);
    } catch (failure) {
      this.emitWithRole("ice_candidate_error", { phase: "selected_pair_stats", error: errorText(failure) });
    }
  }

  private async pollSignals(): Promise<void> {
    if (this.signalReceiveInFlight || this.stopped) return;
    this.signalReceiveInFlight = true;
    try {
      await this.receiveSignals();
    } catch (failure) {
      this.emitWithRole("signaling_receive_failed", { error: errorText(failure) });
      await this.fail("signaling_receive_failed");
    } finally {
      this.signalReceiveInFlight = false;
    }
  }

  private async receiveSignals(): Promise<void> {
    for (let count = 0; count < SIGNALS_PER_PASS && !this.stopped && this.pc; count++) {
      const message = await receiveSignal();
      if (!message) return;
      if (message.session_id !== this.sessionId) {
        await this.fail("wrong_session_signal");
        return;
      }
      if (!(await this.handleSignal(this.pc, message))) return;
    }
  }

  // Answers false when the pass has to end.
  private async handleSignal(pc: RTCPeerConnection, message: SignalingMessage): Promise<boolean> {
    const payload = (typeof message.payload === "object" && message.payload !== null ? message.payload : {}) as Record<string, unknown>;
    const sdp = typeof payload.sdp === "string" ? payload.sdp : "";
    switch (message.type) {
      case "session_offer":
        if (this.role !== "host") return true;
        return this.answerOffer(pc, sdp);
      case "session_answer":
        // A second answer (the host answered the offer and its re-send) has nothing to apply to.
        if (this.role !== "controller" || pc.signalingState !== "have-local-offer") return true;
        this.milestone("WEBRTC_ANSWER_RECEIVED");
        this.emitWithRole("answer_received");
        await pc.setRemoteDescription({ type: "answer", sdp });
        await this.flushCandidates(pc);
        this.publish({ phase: phaseAfterNegotiation(pc.connectionState, this.phaseContext()) });
        return true;
      case "ice_candidate":
        await this.receiveCandidate(pc, payload);
        return true;
      case "permission_update": {
        const granted = Array.isArray(payload.granted_permissions) ? payload.granted_permissions : [];
        if (!granted.includes("remote_input")) this.channel?.close();
        return true;
      }
      case "disconnect": {
        // The peer's own reason tells a normal end from a failure (a revoked session, say).
        const reason = typeof payload.reason === "string" ? payload.reason : "";
        if (reason && !isNormalEnd(reason)) await this.fail(reason);
        else await this.stop("peer_disconnected", false);
        return false;
      }
      case "error":
        if (payload.code === "peer_offline") this.reofferLater(pc);
        else await this.fail(typeof payload.code === "string" && payload.code ? payload.code : "signaling_error");
        return !this.stopped;
      default:
        return true;
    }
  }

  private async answerOffer(pc: RTCPeerConnection, sdp: string): Promise<boolean> {
    this.milestone("WEBRTC_OFFER_RECEIVED");
    this.emitWithRole("offer_received");
    await pc.setRemoteDescription({ type: "offer", sdp });
    await this.flushCandidates(pc);
    try {
      await this.ensureHostVideoStarted();
    } catch {
      await this.fail("screen_capture_start_failed");
      return false;
    }
    this.emitWithRole("session_answer_create_attempted");
    const answer = await pc.createAnswer();
    this.milestone("WEBRTC_ANSWER_CREATED");
    await pc.setLocalDescription(answer);
    this.emitWithRole("session_answer_created");
    await this.send("session_answer", { sdp: answer.sdp ?? "" });
    trace("ANSWER_SENT");
    this.emitWithRole("answer_sent");
    this.publish({ phase: phaseAfterNegotiation(pc.connectionState, this.phaseContext()) });
    return true;
  }

  private reofferLater(pc: RTCPeerConnection): void {
    if (this.role !== "controller" || !pc.localDescription) return;
    setTimeout(() => {
      // Once answered there is nothing to re-send.
      if (this.stopped || pc.signalingState !== "have-local-offer") return;
      this.send("session_offer", { sdp: pc.localDescription?.sdp ?? "" }).catch(() => undefined);
    }, REOFFER_DELAY_MS);
  }

  private async receiveCandidate(pc: RTCPeerConnection, candidate: Record<string, unknown>): Promise<void> {
    this.milestone("ICE_CANDIDATE_RECEIVED");
    const { candidate_type, protocol } = this.classify(candidate, "remote");
    const ready = pc.remoteDescription !== null;
    this.emitWithRole("ice_candidate_classified", { direction: "remote", candidate_type, protocol, ...this.candidateTypes() });
    this.emitWithRole("ice_candidate_received", { remote_description_ready: ready, candidate_type, protocol });
    if (ready) await pc.addIceCandidate(candidate as RTCIceCandidateInit);
    else if (this.pendingCandidates.length < MAX_PENDING_CANDIDATES) this.pendingCandidates.push(candidate as RTCIceCandidateInit);
  }

  private async flushCandidates(pc: RTCPeerConnection): Promise<void> {
    if (!pc.remoteDescription) return;
    const queued = this.pendingCandidates;
    this.pendingCandidates = [];
    for (const candidate of queued) {
      const { candidate_type, protocol } = this.classify(candidate, "remote_pending");
      this.emitWithRole("ice_candidate_classified", { direction: "remote_pending", candidate_type, protocol, ...this.candidateTypes() });
      await pc.addIceCandidate(candidate);
    }
  }

  private ensureHostVideoStarted(): Promise<void> {
    if (this.hostVideo) return Promise.resolve();
    if (!this.hostVideoStartPromise) {
      this.hostVideoStartPromise = this.startHostVideo().then(
        () => this.emitWithRole("host_video_ready_for_answer"),
        (failure) => {
          this.hostVideoStartPromise = null;
          this.emitWithRole("host_video_start_failed", { error: errorText(failure) });
          throw failure;
        },
      );
    }
    return this.hostVideoStartPromise;
  }

  private async startHostVideo(): Promise<void> {
    const monitor_selected = this.monitorId !== "";
    this.emitWithRole("screen_capture_start_attempted", { monitor_selected });
    this.emitWithRole("capture_start_requested", { monitor_selected });
    // While the host's user has paused sharing, nothing but resuming starts capture.
    await this.captureStep(() => (this.hostScreenSharingPaused ? Promise.resolve() : startCapture(this.sessionId, this.monitorId)));
    this.emitWithRole("capture_started");
    trace("HOST_CAPTURE_STARTED");
    const video = new HostVideo({
      firstFrame: (width, height) => this.emit("capture_first_frame", { width, height }),
      frameFailed: () => this.publish({ lastError: "capture_bridge_frame_failed" }),
      paused: () => this.hostScreenSharingPaused || this.stopped,
    });
    try {
      const { track, stream } = video.start();
      if (!this.pc) throw new Error("video_source_unavailable");
      video.setEnabled(!this.hostScreenSharingPaused);
      this.pc.addTrack(track, stream);
      this.hostVideo = video;
      this.emitWithRole("video_track_published", { track_state: track.readyState });
    } catch (failure) {
      video.stop();
      throw failure;
    }
  }

  private async attemptIceRestart(): Promise<void> {
    const pc = this.pc;
    if (!pc || this.stopped || this.iceRestartAttempted) return;
    this.iceRestartAttempted = true;
    this.emitWithRole("ice_restart_attempted");
    // Cleared when the connection is back.
    this.armConnectTimer();
    try {
      pc.restartIce();
      const offer = await pc.createOffer({ iceRestart: true });
      trace("WEBRTC_OFFER_CREATED");
      this.emitWithRole("WEBRTC_OFFER_CREATED", { ice_restart: true });
      await pc.setLocalDescription(offer);
      await this.send("session_offer", { sdp: offer.sdp ?? "" });
    } catch (failure) {
      this.emitWithRole("ice_restart_failed", { error: errorText(failure) });
      await this.stop("webrtc_failed", false);
    }
  }

  async reconnect(): Promise<boolean> {
    if (!this.pc || this.stopped || this.pc.connectionState === "closed") return false;
    this.iceRestartAttempted = false;
    this.iceRestartCompleted = false;
    await this.attemptIceRestart();
    return true;
  }

  private async fail(code: string): Promise<void> {
    if (this.stopped) return;
    this.emitWithRole("transport_failed", { code });
    this.publish({ phase: "failed", lastError: code });
    await this.stop(code, false);
  }

  async stop(reason = "emergency_disconnect", notify = true): Promise<void> {
    if (this.stopped) return;
    this.stopped = true;
    const phase = finalPhase(reason);
    if (phase === "failed") {
      if (!this.iceDiagnostics.relayCandidateSeen) this.reportRelayMissing("Transport stopped without any relay ICE candidate.");
      this.reportIceFailure(reason);
    }
    this.emitWithRole("transport_stop", { reason, notify_peer: notify });
    if (notify) await this.send("disconnect", { reason }).catch(() => undefined);
    if (this.signalPoll !== null) clearInterval(this.signalPoll);
    this.signalPoll = null;
    this.clearTimer("failureTimer");
    this.clearTimer("connectTimer");
    this.channel?.close();
    this.sessionChannel?.close();
    this.pc?.close();
    this.hostVideo?.stop();
    this.hostScreenSharingPaused = false;
    this.hostRemoteControlPaused = false;
    this.pendingHostSharingState = null;
    this.remoteHostSharingState = "active";
    // Nothing queued is injected after the release below, and no capture start outlives it.
    await Promise.all([this.input.close(), this.captureSteps]);
    if (await ownsLiveSession(this.sessionId)) {
      for (const command of ["desktop_capture_stop", "desktop_control_release_all", "remote_signaling_stop"]) {
        await invoke(command).catch(() => undefined);
      }
    }
    this.callbacks.onRemoteStream(null);
    this.publish({
      phase,
      lastError: phase === "failed" ? this.diagnostics.lastError || reason : this.diagnostics.lastError,
      signalingState: "closed",
      iceConnectionState: "closed",
      peerConnectionState: "closed",
      dataChannelState: "closed",
      sessionChannelState: "closed",
      remoteResolution: "—",
    });
    this.milestone("REMOTE_SESSION_CLEANUP_COMPLETED", { reason });
  }

  async setHostScreenSharingPaused(paused: boolean): Promise<boolean> {
    if (this.role !== "host" || this.stopped) return false;
    if (this.hostScreenSharingPaused === paused) return true;
    if (paused) {
      await this.setHostRemoteControlPaused(true);
      this.hostScreenSharingPaused = true;
      this.hostVideo?.setEnabled(false);
      try {
        await this.captureStep(() => invoke("desktop_capture_stop"));
      } catch (failure) {
        this.hostScreenSharingPaused = false;
        this.hostVideo?.setEnabled(true);
        throw failure;
      }
    } else {
      await this.captureStep(() => startCapture(this.sessionId, this.monitorId));
      this.hostVideo?.setEnabled(true);
      this.hostScreenSharingPaused = false;
    }
    this.publishHostSharingState(paused ? "stopped" : "active");
    this.emit("host_screen_sharing_changed", { paused, role: this.role });
    return true;
  }

  async setHostRemoteControlPaused(paused: boolean): Promise<boolean> {
    if (this.role !== "host" || this.stopped) return false;
    this.hostRemoteControlPaused = paused;
    // The events still queued are dropped, not injected first.
    if (paused) await this.input.release();
    this.emit("host_remote_control_changed", { paused, role: this.role });
    return true;
  }

  // Runs in its turn, unless the transport has stopped by then.
  private captureStep<T>(step: () => Promise<T>): Promise<T> {
    const result = this.captureSteps.then(() => {
      if (this.stopped) throw new Error("transport_stopped");
      return step();
    });
    this.captureSteps = result.catch(() => undefined);
    return result;
  }

  async readConnectionStats(): Promise<ConnectionStats> {
    if (!this.pc) return { ...emptyConnectionStats };
    // The video's own statistics and what they refer to (its transport, the active pair and its
    // candidates) hold all these figures. The whole report is many times larger, and every
    // report read stays in the page's memory until its next full garbage collection: minutes
    // apart, at a reading every two seconds.
    const ends: { track: MediaStreamTrack | null }[] = this.role === "host" ? this.pc.getSenders() : this.pc.getReceivers();
    const video = ends.find(({ track }) => track?.kind === "video")?.track ?? null;
    return connectionStatsFrom(statsEntries(await this.pc.getStats(video)));
  }

  // --- data channels ---

  sendControl(event: ControlEvent): boolean {
    if (this.role !== "controller" || !this.has("remote_input") || this.remoteHostSharingState === "stopped") return false;
    if (this.channel?.readyState !== "open") return false;
    this.channel.send(JSON.stringify({ sessionId: this.sessionId, event }));
    return true;
  }

  private bindChannel(channel: RTCDataChannel): void {
    this.channel = channel;
    channel.onopen = () => {
      trace("CONTROL_CHANNEL_READY");
      this.emitWithRole("control_channel_open");
      this.publish({ dataChannelState: "open" });
    };
    channel.onclose = () => {
      this.emitWithRole("control_channel_closed");
      this.publish({ dataChannelState: "closed" });
      // No key-up can arrive any more: whatever the controller held is released.
      if (this.role === "host" && !this.stopped) void this.input.release().catch(() => undefined);
    };
    channel.onerror = () => {
      this.emitWithRole("control_channel_failed");
      this.publish({ lastError: "control_channel_failed" });
    };
    if (this.role !== "host") return;
    channel.onmessage = ({ data }) => {
      const event = readControlMessage(String(data), this.sessionId);
      if (!event || this.hostRemoteControlPaused || this.stopped) return;
      this.input.inject(stampMonitor(event, this.monitorId));
    };
  }

  private bindSessionChannel(channel: RTCDataChannel): void {
    this.sessionChannel = channel;
    channel.onopen = () => {
      this.publish({ sessionChannelState: "open" });
      this.sendSessionMessage(createSessionMessage("hello", this.sessionId, { protocolVersion: 1 }));
      this.sendSessionMessage(createSessionMessage("capabilities", this.sessionId, { capabilities: capabilitiesByRole[this.role] }));
      this.flushHostSharingState();
    };
    channel.onclose = channel.onerror = () => this.publish({ sessionChannelState: "closed" });
    channel.onmessage = ({ data }) => {
      const message = validateSessionMessage(String(data), this.sessionId);
      if (message) this.onSessionMessage(message);
    };
  }

  private sendSessionMessage(message: SessionMessage): void {
    if (this.sessionChannel?.readyState === "open") this.sessionChannel.send(JSON.stringify(message));
  }

  private onSessionMessage(message: SessionMessage): void {
    if (message.type === "capabilities") {
      const announced = message.payload.capabilities;
      if (typeof announced === "object" && announced !== null && !Array.isArray(announced)) {
        this.callbacks.onCapabilities?.(receivedCapabilities(announced as Record<string, unknown>));
      }
    } else if (message.type === "sharing-state") {
      if (this.role === "host") {
        this.emit("sharing_state_origin_rejected", { receiver_role: this.role });
        return;
      }
      this.remoteHostSharingState = message.payload.state as HostSharingState;
      this.callbacks.onSharingState?.(this.remoteHostSharingState);
    } else if (this.role === "host" && this.hostRequestsInFlight < MAX_HOST_REQUESTS_IN_FLIGHT) {
      this.hostRequestsInFlight++;
      void this.handleHostSessionMessage(message).finally(() => this.hostRequestsInFlight--);
    }
  }

  private async handleHostSessionMessage(message: SessionMessage): Promise<void> {
    const reply = await answerHostRequest(message, {
      monitorId: this.monitorId,
      sharingPaused: () => this.hostScreenSharingPaused || this.stopped,
      readPeerStats: () => this.readConnectionStats(),
      readCaptureMetrics: () => invoke("desktop_capture_metrics"),
      listMonitors: () => invoke<MonitorInfo[]>("desktop_monitors"),
      // Checked again in its turn: a pause that came first wins.
      switchMonitor: (monitorId) =>
        this.captureStep(async () => {
          if (this.hostScreenSharingPaused) throw new Error("sharing_paused");
          await startCapture(this.sessionId, monitorId);
          this.monitorId = monitorId;
        }),
    }).catch(() => null);
    if (reply && !this.stopped) this.sendSessionMessage(createSessionResponse(reply.type, message, reply.payload));
  }

  publishHostSharingState(state: HostSharingState): boolean {
    if (this.role !== "host") return false;
    this.pendingHostSharingState = state;
    this.flushHostSharingState();
    return true;
  }

  private flushHostSharingState(): void {
    if (this.role !== "host" || !this.pendingHostSharingState) return;
    this.sendSessionMessage(createSessionMessage("sharing-state", this.sessionId, { state: this.pendingHostSharingState }));
  }
}

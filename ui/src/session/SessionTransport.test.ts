import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../core/bridge";
import type { TransportDiagnostics } from "./phases";
import { CONNECT_TIMEOUT_MS, MAX_HOST_REQUESTS_IN_FLIGHT, MAX_PENDING_CANDIDATES, SessionTransport } from "./SessionTransport";

vi.mock("../core/bridge", () => ({ invoke: vi.fn(), reportDiagnostic: vi.fn() }));

// Just enough of a data channel and a peer connection for the transport's own logic.
class FakeChannel {
  readyState: RTCDataChannelState = "connecting";
  sent: string[] = [];
  onopen: (() => void) | null = null;
  onclose: (() => void) | null = null;
  onerror: (() => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  constructor(readonly label: string) {}
  send(text: string) {
    this.sent.push(text);
  }
  open() {
    this.readyState = "open";
    this.onopen?.();
  }
  close() {
    this.readyState = "closed";
  }
  receive(message: unknown) {
    this.onmessage?.({ data: typeof message === "string" ? message : JSON.stringify(message) });
  }
}

class FakePeerConnection {
  static last: FakePeerConnection;
  signalingState = "stable";
  iceConnectionState = "new";
  connectionState = "new";
  localDescription: { type: string; sdp: string } | null = null;
  remoteDescription: { type: string; sdp: string } | null = null;
  channels: FakeChannel[] = [];
  ondatachannel: ((event: { channel: FakeChannel }) => void) | null = null;
  onconnectionstatechange: (() => void) | null = null;
  constructor() {
    FakePeerConnection.last = this;
  }
  addTransceiver() {}
  createDataChannel(label: string) {
    const channel = new FakeChannel(label);
    this.channels.push(channel);
    return channel;
  }
  async createOffer() {
    return { type: "offer", sdp: "v=0 offer" };
  }
  async setLocalDescription(description: { type: string; sdp: string }) {
    this.localDescription = description;
    if (description.type === "offer") this.signalingState = "have-local-offer";
  }
  async setRemoteDescription(description: { type: string; sdp: string }) {
    if (description.type === "answer" && this.signalingState !== "have-local-offer") throw new Error("InvalidStateError");
    this.remoteDescription = description;
    this.signalingState = "stable";
  }
  async getStats() {
    return new Map();
  }
  restartIce() {}
  addedCandidates: unknown[] = [];
  async addIceCandidate(candidate: unknown) {
    this.addedCandidates.push(candidate);
  }
  close() {
    this.connectionState = "closed";
  }
  becomes(state: string) {
    this.connectionState = state;
    this.onconnectionstatechange?.();
  }
}

type Handler = (args: Record<string, unknown>) => unknown;
let handlers: Record<string, Handler>;
const calls = () => vi.mocked(invoke).mock.calls.map(([command, args]) => ({ command, args }));
const callsOf = (command: string) => calls().filter((call) => call.command === command);

beforeEach(() => {
  vi.spyOn(console, "info").mockImplementation(() => undefined);
  handlers = { remote_signaling_receive: () => null, remote_signaling_snapshot: () => null };
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockImplementation(async (command: string, args: Record<string, unknown> = {}) => handlers[command]?.(args) ?? null);
  Object.assign(globalThis, { RTCPeerConnection: FakePeerConnection, localStorage: undefined });
});

const running: SessionTransport[] = [];
afterEach(async () => {
  vi.useRealTimers();
  await Promise.all(running.splice(0).map((transport) => transport.stop("emergency_disconnect", false)));
});

const SESSION = "s-1";
const last = <T>(items: T[]): T => items[items.length - 1]!;
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
async function waitUntil(done: () => boolean) {
  for (let tries = 0; tries < 200 && !done(); tries++) await new Promise((resolve) => setTimeout(resolve, 10));
}

async function startTransport(role: "host" | "controller", grants = ["screen_view", "remote_input"]) {
  const reports: TransportDiagnostics[] = [];
  const sharing: string[] = [];
  const transport = new SessionTransport(
    SESSION,
    { session_id: SESSION, peer_role: role, granted_permissions: grants },
    "DP-1:0:0",
    { onDiagnostics: (diagnostics) => reports.push(diagnostics), onRemoteStream: () => undefined, onSharingState: (state) => sharing.push(state) },
  );
  running.push(transport);
  await transport.start();
  return { transport, reports, sharing, pc: FakePeerConnection.last };
}

function hostChannel(pc: FakePeerConnection, label: string) {
  const channel = new FakeChannel(label);
  pc.ondatachannel?.({ channel });
  channel.open();
  return channel;
}

const sessionMessage = (type: string, payload: Record<string, unknown> = {}) => ({ version: 1, type, requestId: "req-00001", sessionId: SESSION, payload });

describe("the host's control channel", () => {
  it("injects events one after another in arrival order, with its own monitor on pointer moves", async () => {
    const order: string[] = [];
    let releaseFirst = () => {};
    handlers.desktop_control_input = ({ event }) => {
      const kind = (event as { kind: string }).kind;
      order.push(`start ${kind}`);
      if (kind === "mouse_button") return new Promise<void>((resolve) => (releaseFirst = () => (order.push("end mouse_button"), resolve())));
      order.push(`end ${kind}`);
      return null;
    };
    const { pc } = await startTransport("host");
    const control = hostChannel(pc, "brenvoly-control");
    control.receive({ sessionId: SESSION, event: { kind: "mouse_button", button: "left", down: true } });
    control.receive({ sessionId: SESSION, event: { kind: "pointer_move", x: 0.5, y: 0.5, monitor_id: "other" } });
    await flush();
    expect(order).toEqual(["start mouse_button"]);
    releaseFirst();
    await flush();
    expect(order).toEqual(["start mouse_button", "end mouse_button", "start pointer_move", "end pointer_move"]);
    expect(callsOf("desktop_control_input")[1]!.args).toEqual({ sessionId: SESSION, event: { kind: "pointer_move", x: 0.5, y: 0.5, monitor_id: "DP-1:0:0" } });
  });

  it("drops events while control is paused, for another session, or that are not JSON", async () => {
    const { transport, pc } = await startTransport("host");
    const control = hostChannel(pc, "brenvoly-control");
    control.receive("{not json");
    control.receive({ sessionId: "s-2", event: { kind: "key", code: "KeyA", down: true } });
    await transport.setHostRemoteControlPaused(true);
    control.receive({ sessionId: SESSION, event: { kind: "key", code: "KeyA", down: true } });
    await flush();
    expect(callsOf("desktop_control_input")).toEqual([]);
    expect(callsOf("desktop_control_release_all")).toHaveLength(1);
  });

  describe("lets go of the controller's input at once, dropping what is still queued", () => {
    const shift = { kind: "key", code: "ShiftLeft", down: true };
    it.each([
      ["control is paused", (transport: SessionTransport) => transport.setHostRemoteControlPaused(true)],
      ["sharing is stopped", (transport: SessionTransport) => transport.setHostScreenSharingPaused(true)],
      ["the link is lost", (_transport: SessionTransport, pc: FakePeerConnection) => pc.becomes("disconnected")],
      ["the control channel closes", (_transport: SessionTransport, _pc: FakePeerConnection, control: FakeChannel) => control.onclose?.()],
    ] as const)("when %s", async (_name, end) => {
      const order: string[] = [];
      let finishPress = () => {};
      handlers.desktop_control_input = ({ event }) => {
        const { code } = event as { code: string };
        order.push(code);
        return code === "ShiftLeft" ? new Promise<void>((resolve) => (finishPress = resolve)) : null;
      };
      handlers.desktop_control_release_all = () => void order.push("release");
      const { transport, pc } = await startTransport("host");
      const control = hostChannel(pc, "brenvoly-control");
      control.receive({ sessionId: SESSION, event: shift });
      for (const code of ["KeyA", "KeyB", "KeyC"]) control.receive({ sessionId: SESSION, event: { kind: "key", code, down: true } });
      const ended = end(transport, pc, control);
      await flush();
      expect(order).toEqual(["ShiftLeft"]);
      finishPress();
      await ended;
      await flush();
      expect(order).toEqual(["ShiftLeft", "release"]);
    });
  });

  it("is closed at once without the remote_input grant", async () => {
    const { pc } = await startTransport("host", ["screen_view"]);
    const channel = new FakeChannel("brenvoly-control");
    pc.ondatachannel?.({ channel });
    expect(channel.readyState).toBe("closed");
  });
});

describe("the host's session channel", () => {
  it("greets, answers a request, and never answers a refusal", async () => {
    const { pc } = await startTransport("host");
    const channel = hostChannel(pc, "brenvoly-session-v1");
    expect(channel.sent.map((text) => JSON.parse(text).type)).toEqual(["hello", "capabilities"]);
    channel.receive(sessionMessage("file-error", { ok: false, error: "capability_unavailable" }));
    channel.receive(sessionMessage("quality-set-result", { ok: false }));
    channel.receive(sessionMessage("chat-message", { text: "hi" }));
    await flush();
    expect(channel.sent.slice(2).map((text) => JSON.parse(text))).toEqual([
      { version: 1, type: "file-error", requestId: "req-00001", sessionId: SESSION, payload: { ok: false, error: "capability_unavailable" } },
    ]);
  });

  it("refuses a monitor switch while sharing is paused, without touching capture", async () => {
    handlers.desktop_monitors = () => [{ id: "DP-2:1920:0" }];
    const { transport, pc } = await startTransport("host");
    const channel = hostChannel(pc, "brenvoly-session-v1");
    await transport.setHostScreenSharingPaused(true);
    const sharingNotice = JSON.parse(last(channel.sent));
    expect(sharingNotice).toMatchObject({ type: "sharing-state", payload: { state: "stopped" } });
    channel.receive(sessionMessage("monitor-select", { monitorId: "DP-2:1920:0" }));
    await flush();
    expect(JSON.parse(last(channel.sent)).payload).toEqual({ ok: false, error: "sharing_paused", activeMonitorId: "DP-1:0:0" });
    expect(callsOf("desktop_capture_start")).toEqual([]);
  });
});

describe("a monitor switch and a pause of sharing", () => {
  it("a switch asked before the pause cannot restart capture after it", async () => {
    let listMonitors = () => {};
    handlers.desktop_monitors = () => new Promise((resolve) => (listMonitors = () => resolve([{ id: "DP-2:1920:0" }])));
    const { transport, pc } = await startTransport("host");
    const channel = hostChannel(pc, "brenvoly-session-v1");
    channel.receive(sessionMessage("monitor-select", { monitorId: "DP-2:1920:0" }));
    await flush();
    await transport.setHostScreenSharingPaused(true);
    listMonitors();
    await flush();
    expect(calls().map((call) => call.command).filter((command) => command.startsWith("desktop_capture_s"))).toEqual(["desktop_capture_stop"]);
    expect(JSON.parse(last(channel.sent)).payload).toEqual({ ok: false, error: "sharing_paused", activeMonitorId: "DP-1:0:0" });
  });

  it("a pause that comes while the switch starts capture stops it after the start has answered", async () => {
    const order: string[] = [];
    let finishStart = () => {};
    handlers.desktop_monitors = () => [{ id: "DP-2:1920:0" }];
    handlers.desktop_capture_start = () => (order.push("start"), new Promise<void>((resolve) => (finishStart = () => (order.push("started"), resolve()))));
    handlers.desktop_capture_stop = () => void order.push("stop");
    const { transport, pc } = await startTransport("host");
    const channel = hostChannel(pc, "brenvoly-session-v1");
    channel.receive(sessionMessage("monitor-select", { monitorId: "DP-2:1920:0" }));
    await flush();
    const paused = transport.setHostScreenSharingPaused(true);
    await flush();
    finishStart();
    await paused;
    expect(order).toEqual(["start", "started", "stop"]);
  });
});

describe("what a peer can make the host hold", () => {
  it("answers at most a few session requests at a time and drops the rest", async () => {
    let answerStats = () => {};
    const statsAsked = new Promise<void>((resolve) => (answerStats = resolve));
    handlers.desktop_capture_metrics = () => statsAsked.then(() => ({}));
    const { pc } = await startTransport("host");
    const channel = hostChannel(pc, "brenvoly-session-v1");
    for (let index = 0; index < MAX_HOST_REQUESTS_IN_FLIGHT + 5; index++) channel.receive(sessionMessage("stats-request"));
    await flush();
    expect(callsOf("desktop_capture_metrics")).toHaveLength(MAX_HOST_REQUESTS_IN_FLIGHT);
    answerStats();
    await flush();
    channel.receive(sessionMessage("stats-request"));
    await flush();
    expect(callsOf("desktop_capture_metrics")).toHaveLength(MAX_HOST_REQUESTS_IN_FLIGHT + 1);
  });

  it("keeps a bounded number of candidates that arrive before the description", async () => {
    const candidate = { type: "ice_candidate", session_id: SESSION, payload: { candidate: "candidate:1 1 udp 1 10.0.0.1 9 typ host", sdpMid: "0" } };
    const offer = { type: "session_offer", session_id: SESSION, payload: { sdp: "v=0 offer" } };
    const inbox = [...Array.from({ length: MAX_PENDING_CANDIDATES + 10 }, () => candidate), offer];
    handlers.remote_signaling_receive = () => inbox.shift() ?? null;
    const { pc } = await startTransport("host");
    await waitUntil(() => inbox.length === 0);
    await flush();
    expect(pc.addedCandidates).toHaveLength(MAX_PENDING_CANDIDATES);
  });
});

describe("the controller", () => {
  it("sends input only while the control channel is open and the host shares its screen", async () => {
    const { transport, pc, sharing } = await startTransport("controller");
    const [control, session] = pc.channels as [FakeChannel, FakeChannel];
    const key = { kind: "key", code: "KeyA", down: true } as const;
    expect(transport.sendControl(key)).toBe(false);
    control.open();
    session.open();
    expect(transport.sendControl(key)).toBe(true);
    session.receive(sessionMessage("sharing-state", { state: "stopped" }));
    expect(transport.sendControl(key)).toBe(false);
    session.receive(sessionMessage("sharing-state", { state: "active" }));
    expect(transport.sendControl(key)).toBe(true);
    expect(sharing).toEqual(["stopped", "active"]);
    expect(control.sent.map((text) => JSON.parse(text))).toEqual([{ sessionId: SESSION, event: key }, { sessionId: SESSION, event: key }]);
  });

  it("without the remote_input grant opens only the session channel", async () => {
    const { transport, pc } = await startTransport("controller", ["screen_view"]);
    expect(pc.channels.map((channel) => channel.label)).toEqual(["brenvoly-session-v1"]);
    expect(transport.sendControl({ kind: "key", code: "KeyA", down: true })).toBe(false);
  });

  it("gives up connecting to an absent host: stops re-offering and ends failed", async () => {
    vi.useFakeTimers();
    // The relay answers every offer with peer_offline while the host is away.
    let unanswered = 0;
    handlers.remote_signaling_send = () => void unanswered++;
    handlers.remote_signaling_receive = () => (unanswered > 0 ? (unanswered--, { type: "error", session_id: SESSION, payload: { code: "peer_offline" } }) : null);
    const { reports } = await startTransport("controller");
    await vi.advanceTimersByTimeAsync(CONNECT_TIMEOUT_MS / 2);
    expect(callsOf("remote_signaling_send").length).toBeGreaterThan(10);
    await vi.advanceTimersByTimeAsync(CONNECT_TIMEOUT_MS / 2);
    const offersWhenStopped = callsOf("remote_signaling_send").length;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(callsOf("remote_signaling_send")).toHaveLength(offersWhenStopped);
    expect(last(reports)).toMatchObject({ phase: "failed", lastError: "connect_timeout", peerConnectionState: "closed" });
  });

  it("applies the first answer and ignores a second one instead of failing", async () => {
    vi.useFakeTimers();
    const answer = { type: "session_answer", session_id: SESSION, payload: { sdp: "v=0 answer" } };
    const queue = [answer, answer];
    let offered = false;
    handlers.remote_signaling_send = () => void (offered = true);
    handlers.remote_signaling_receive = () => (offered ? (queue.shift() ?? null) : null);
    const { reports, pc } = await startTransport("controller");
    await vi.advanceTimersByTimeAsync(1_000);
    expect(queue).toEqual([]);
    expect(pc.remoteDescription).toEqual({ type: "answer", sdp: "v=0 answer" });
    expect(last(reports)).toMatchObject({ phase: "connecting", lastError: "" });
  });

  it("is back to viewing after a restart answer on a working connection", async () => {
    const { pc, reports } = await startTransport("controller");
    (pc as unknown as { ontrack: (event: unknown) => void }).ontrack({ track: { kind: "video", readyState: "live" }, streams: [{}], receiver: {} });
    pc.becomes("connected");
    pc.becomes("failed");
    expect(last(reports).phase).toBe("reconnecting");
    pc.becomes("connected");
    expect(last(reports).phase).toBe("viewing");
  });
});

describe("stop", () => {
  it.each([
    ["its own session", SESSION, 1],
    ["no live session", null, 1],
    ["a newer session", "s-2", 0],
  ])("with %s live tears the back end down %i time(s), and runs once", async (_name, liveSession, teardowns) => {
    handlers.remote_signaling_snapshot = () => (liveSession ? { session_id: liveSession } : null);
    const { transport, reports } = await startTransport("host");
    await transport.stop("host_indicator_closed", false);
    await transport.stop("host_indicator_closed", false);
    for (const command of ["desktop_capture_stop", "desktop_control_release_all", "remote_signaling_stop"]) {
      expect(callsOf(command)).toHaveLength(teardowns);
    }
    expect(last(reports)).toMatchObject({ phase: "ended", dataChannelState: "closed", sessionChannelState: "closed", remoteResolution: "—" });
  });

  it.each([
    ["a peer's normal disconnect", { type: "disconnect", session_id: SESSION, payload: { reason: "client_cleanup" } }, "ended", ""],
    ["a revoked session", { type: "disconnect", session_id: SESSION, payload: { reason: "session_revoked" } }, "failed", "session_revoked"],
    ["a signalling error", { type: "error", session_id: SESSION, payload: { code: "relay_error" } }, "failed", "relay_error"],
    ["a message for another session", { type: "session_offer", session_id: "s-2", payload: { sdp: "v=0" } }, "failed", "wrong_session_signal"],
  ])("after %s the transport ends %s", async (_name, message, phase, lastError) => {
    let delivered = false;
    handlers.remote_signaling_receive = () => (delivered ? null : ((delivered = true), message));
    const { reports } = await startTransport("host");
    await flush();
    expect(last(reports)).toMatchObject({ phase, lastError });
  });

  it("a host without screen_view fails its start and holds nothing open", async () => {
    const transport = new SessionTransport(SESSION, { session_id: SESSION, peer_role: "host", granted_permissions: ["remote_input"] }, "", {
      onDiagnostics: () => undefined,
      onRemoteStream: () => undefined,
    });
    await expect(transport.start()).rejects.toThrow("screen_view_permission_required");
    expect(callsOf("desktop_capture_start")).toEqual([]);
    expect(callsOf("remote_signaling_stop")).toHaveLength(1);
  });
});

describe("the start and the connect limit", () => {
  it.each([
    ["the peer leaves", (_transport: () => SessionTransport) => ({ type: "disconnect", session_id: SESSION, payload: { reason: "client_cleanup" } })],
    [
      "the window stops the session",
      async (transport: () => SessionTransport) => {
        await transport().stop("controller_window_closed", false);
        return null;
      },
    ],
  ])("a stop during the first signalling pass ends the start when %s: no offer follows", async (_name, duringFirstPass) => {
    let transport: SessionTransport | null = null;
    let passes = 0;
    handlers.remote_signaling_receive = () => (passes++ === 0 ? duringFirstPass((): SessionTransport => transport!) : null);
    transport = new SessionTransport(SESSION, { session_id: SESSION, peer_role: "controller", granted_permissions: ["screen_view"] }, "", {
      onDiagnostics: () => undefined,
      onRemoteStream: () => undefined,
    });
    running.push(transport);
    await transport.start();
    await flush();
    expect(callsOf("remote_signaling_send").filter(({ args }) => (args as { message: { type: string } }).message.type === "session_offer")).toEqual([]);
    expect(callsOf("remote_signaling_stop")).toHaveLength(1);
  });

  it.each([
    ["a host whose controller never offers", "host" as const, (_pc: FakePeerConnection): void => undefined],
    [
      "a controller whose ICE restart is never answered",
      "controller" as const,
      (pc: FakePeerConnection): void => {
        pc.becomes("connected");
        pc.becomes("failed");
      },
    ],
  ])("%s ends failed at the connect limit", async (_name, role, then) => {
    vi.useFakeTimers();
    const { reports, pc } = await startTransport(role);
    then(pc);
    await vi.advanceTimersByTimeAsync(CONNECT_TIMEOUT_MS - 1_000);
    expect(last(reports).phase).not.toBe("failed");
    await vi.advanceTimersByTimeAsync(1_000);
    expect(last(reports)).toMatchObject({ phase: "failed", lastError: "connect_timeout", peerConnectionState: "closed" });
    expect(callsOf("remote_signaling_stop")).toHaveLength(1);
  });

  it("a connected session outlives the connect limit", async () => {
    vi.useFakeTimers();
    const { reports, pc } = await startTransport("host");
    pc.becomes("connected");
    await vi.advanceTimersByTimeAsync(2 * CONNECT_TIMEOUT_MS);
    expect(last(reports).phase).toBe("sharing");
  });
});

import { describe, expect, it } from "vitest";
import {
  capabilitiesByRole,
  createSessionMessage,
  createSessionResponse,
  isReplyType,
  readControlMessage,
  receivedCapabilities,
  refusalTypeFor,
  sessionMessageTypes,
  stampMonitor,
  validateSessionMessage,
} from "./protocol";

const SESSION = "session-1";
const valid = { version: 1, type: "hello", requestId: "12345678", sessionId: SESSION, payload: {} };
const text = (fields: Record<string, unknown>) => JSON.stringify({ ...valid, ...fields });

// Pads the payload so the whole text has exactly `length` characters.
function textOfLength(length: number): string {
  const bare = text({ payload: { pad: "" } });
  return text({ payload: { pad: "x".repeat(length - bare.length) } });
}

describe("validateSessionMessage", () => {
  it.each([
    ["a minimal hello", text({})],
    ["a request id of 8", text({ requestId: "a".repeat(8) })],
    ["a request id of 128", text({ requestId: "a".repeat(128) })],
    ["a sharing state stopped", text({ type: "sharing-state", payload: { state: "stopped" } })],
    ["exactly 256,000 characters", textOfLength(256_000)],
  ])("accepts %s", (_name, message) => {
    expect(validateSessionMessage(message, SESSION)).not.toBeNull();
  });

  it.each([
    ["256,001 characters", textOfLength(256_001)],
    ["text that is not JSON", "{version:1"],
    ["a JSON array", "[1]"],
    ["version as text", text({ version: "1" })],
    ["version 2", text({ version: 2 })],
    ["another session", text({ sessionId: "session-2" })],
    ["an unknown type", text({ type: "file-delete" })],
    ["a type in other case", text({ type: "Hello" })],
    ["a request id of 7", text({ requestId: "a".repeat(7) })],
    ["a request id of 129", text({ requestId: "a".repeat(129) })],
    ["a numeric request id", text({ requestId: 12345678 })],
    ["an array payload", text({ payload: [] })],
    ["a null payload", text({ payload: null })],
    ["no payload", text({ payload: undefined })],
    ["a sharing state paused", text({ type: "sharing-state", payload: { state: "paused" } })],
    ["a sharing state without a state", text({ type: "sharing-state", payload: {} })],
  ])("drops %s", (_name, message) => {
    expect(validateSessionMessage(message, SESSION)).toBeNull();
  });
});

describe("messages this side writes", () => {
  it("a new message carries a fresh v4 UUID and passes the receiver's checks", () => {
    const first = createSessionMessage("capabilities", SESSION, { capabilities: capabilitiesByRole.host });
    const second = createSessionMessage("hello", SESSION);
    expect(first.requestId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(first.requestId).not.toBe(second.requestId);
    expect(Object.keys(first)).toEqual(["version", "type", "requestId", "sessionId", "payload"]);
    expect(validateSessionMessage(JSON.stringify(first), SESSION)).toEqual(first);
    expect(second.payload).toEqual({});
  });

  it("a reply repeats the request's id and session", () => {
    const request = createSessionMessage("monitor-list", SESSION);
    const reply = createSessionResponse("monitor-list", request, { ok: true });
    expect(reply).toMatchObject({ requestId: request.requestId, sessionId: SESSION, payload: { ok: true } });
  });
});

describe("capability sets", () => {
  const flagsOn = (caps: object) => Object.entries(caps).filter(([key, value]) => key !== "protocolVersion" && value === true).map(([key]) => key);

  it.each([
    ["controller", ["statistics"]],
    ["host", ["statistics", "displaySwitching"]],
  ] as const)("the %s offers %j", (role, flags) => {
    expect(flagsOn(capabilitiesByRole[role])).toEqual(flags);
    expect(capabilitiesByRole[role].protocolVersion).toBe(1);
  });

  it("a received set overlays the defaults, keeps unknown fields and forces version 1", () => {
    const caps = receivedCapabilities({ protocolVersion: 7, clipboardRead: true, holograms: true });
    expect(caps).toMatchObject({ protocolVersion: 1, clipboardRead: true, statistics: false, holograms: true });
  });
});

describe("refusals", () => {
  it.each([
    ["quality-set", "quality-set-result"],
    ["clipboard-read-request", "clipboard-read-result"],
    ["clipboard-write-request", "clipboard-write-result"],
    ["chat-message", "file-error"],
    ["file-offer", "file-error"],
    ["hello", "file-error"],
  ] as const)("%s is turned down with %s", (type, refusal) => {
    expect(refusalTypeFor(type)).toBe(refusal);
  });

  it("every refusal type is itself a reply, so it is never answered", () => {
    for (const type of sessionMessageTypes) expect(isReplyType(refusalTypeFor(type))).toBe(true);
    expect(isReplyType("monitor-select")).toBe(false);
  });
});

describe("control messages at the host", () => {
  it.each([
    ["not JSON", "{", null],
    ["another session", JSON.stringify({ sessionId: "other", event: { kind: "key", code: "KeyA", down: true } }), null],
    ["no event", JSON.stringify({ sessionId: SESSION }), null],
    ["a key", JSON.stringify({ sessionId: SESSION, event: { kind: "key", code: "KeyA", down: true } }), { kind: "key", code: "KeyA", down: true }],
  ])("%s", (_name, message, event) => {
    expect(readControlMessage(message, SESSION)).toEqual(event);
  });

  it("pointer moves carry the host's own monitor, whatever the controller said", () => {
    expect(stampMonitor({ kind: "pointer_move", x: 0.5, y: 0.5, monitor_id: "evil" }, "DP-1:0:0")).toEqual({
      kind: "pointer_move",
      x: 0.5,
      y: 0.5,
      monitor_id: "DP-1:0:0",
    });
    expect(stampMonitor({ kind: "wheel", delta_x: 0, delta_y: 120 }, "DP-1:0:0")).toEqual({ kind: "wheel", delta_x: 0, delta_y: 120 });
  });
});

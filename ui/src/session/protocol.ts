// What the two front ends of a session say to each other over the data channels.

export const CONTROL_CHANNEL_LABEL = "brenvoly-control";
export const SESSION_CHANNEL_LABEL = "brenvoly-session-v1";

export const PROTOCOL_VERSION = 1;
const MAX_MESSAGE_LENGTH = 256_000;
const REQUEST_ID_LENGTH = { min: 8, max: 128 };

export const sessionMessageTypes = [
  "hello",
  "capabilities",
  "stats-request",
  "stats-response",
  "monitor-list",
  "monitor-select",
  "monitor-select-result",
  "quality-set",
  "quality-set-result",
  "sharing-state",
  "clipboard-read-request",
  "clipboard-read-result",
  "clipboard-write-request",
  "clipboard-write-result",
  "chat-message",
  "file-offer",
  "file-accept",
  "file-reject",
  "file-chunk",
  "file-progress",
  "file-complete",
  "file-cancel",
  "file-error",
] as const;

export type SessionMessageType = (typeof sessionMessageTypes)[number];
const acceptedTypes: ReadonlySet<string> = new Set(sessionMessageTypes);

// Replies and refusals: answering one of these could start an endless exchange of refusals.
const replyTypes: ReadonlySet<SessionMessageType> = new Set([
  "stats-response",
  "monitor-select-result",
  "quality-set-result",
  "clipboard-read-result",
  "clipboard-write-result",
  "file-error",
]);

export function isReplyType(type: SessionMessageType): boolean {
  return replyTypes.has(type);
}

export type HostSharingState = "active" | "stopped";
const sharingStates: ReadonlySet<string> = new Set<HostSharingState>(["active", "stopped"]);

export interface SessionMessage {
  version: typeof PROTOCOL_VERSION;
  type: SessionMessageType;
  requestId: string;
  sessionId: string;
  payload: Record<string, unknown>;
}

export interface SessionCapabilities {
  protocolVersion: typeof PROTOCOL_VERSION;
  statistics: boolean;
  displaySwitching: boolean;
  qualityProfiles: boolean;
  remoteCursor: boolean;
  clipboardRead: boolean;
  clipboardWrite: boolean;
  sessionChat: boolean;
  fileTransfer: boolean;
  controllerRecording: boolean;
  remoteAudio: boolean;
  secureAttention: boolean;
}

export const defaultCapabilities: Readonly<SessionCapabilities> = Object.freeze({
  protocolVersion: PROTOCOL_VERSION,
  statistics: false,
  displaySwitching: false,
  qualityProfiles: false,
  remoteCursor: false,
  clipboardRead: false,
  clipboardWrite: false,
  sessionChat: false,
  fileTransfer: false,
  controllerRecording: false,
  remoteAudio: false,
  secureAttention: false,
});

export type PeerRole = "host" | "controller";

export const capabilitiesByRole: Readonly<Record<PeerRole, Readonly<SessionCapabilities>>> = Object.freeze({
  controller: Object.freeze({ ...defaultCapabilities, statistics: true }),
  host: Object.freeze({ ...defaultCapabilities, statistics: true, displaySwitching: true }),
});

// The peer's announced set over the defaults; fields this side does not know pass through.
export function receivedCapabilities(announced: Record<string, unknown>): SessionCapabilities {
  return { ...defaultCapabilities, ...announced, protocolVersion: PROTOCOL_VERSION } as SessionCapabilities;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function createSessionMessage(
  type: SessionMessageType,
  sessionId: string,
  payload: Record<string, unknown> = {},
): SessionMessage {
  return { version: PROTOCOL_VERSION, type, requestId: crypto.randomUUID(), sessionId, payload };
}

export function createSessionResponse(
  type: SessionMessageType,
  request: SessionMessage,
  payload: Record<string, unknown>,
): SessionMessage {
  return { version: PROTOCOL_VERSION, type, requestId: request.requestId, sessionId: request.sessionId, payload };
}

// A message that fails any check is dropped whole.
export function validateSessionMessage(text: string, ownSessionId: string): SessionMessage | null {
  if (text.length > MAX_MESSAGE_LENGTH) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainObject(value)) return null;
  const { version, sessionId, type, requestId, payload } = value;
  if (version !== PROTOCOL_VERSION) return null;
  if (sessionId !== ownSessionId) return null;
  if (typeof type !== "string" || !acceptedTypes.has(type)) return null;
  if (typeof requestId !== "string" || requestId.length < REQUEST_ID_LENGTH.min || requestId.length > REQUEST_ID_LENGTH.max) {
    return null;
  }
  if (!isPlainObject(payload)) return null;
  if (type === "sharing-state" && !sharingStates.has(payload.state as string)) return null;
  return value as unknown as SessionMessage;
}

// The reply type with which the host turns down a feature this version does not offer.
export function refusalTypeFor(type: SessionMessageType): SessionMessageType {
  if (type === "quality-set") return "quality-set-result";
  if (type.startsWith("clipboard-read")) return "clipboard-read-result";
  if (type.startsWith("clipboard-write")) return "clipboard-write-result";
  return "file-error";
}

export const REFUSAL_PAYLOAD = Object.freeze({ ok: false, error: "capability_unavailable" });

// Input events as the controller sends them; the host adds its own monitor to pointer moves.
export type ControlEvent =
  | { kind: "pointer_move"; x: number; y: number; monitor_id?: string }
  | { kind: "mouse_button"; button: MouseButtonName; down: boolean }
  | { kind: "wheel"; delta_x: number; delta_y: number }
  | { kind: "key"; code: string; down: boolean };

export type MouseButtonName = "left" | "middle" | "right";

export interface ControlMessage {
  sessionId: string;
  event: ControlEvent;
}

// The host reads a control-channel message; anything not for this session is dropped. The shape
// of the event itself is the back end's to check.
export function readControlMessage(text: string, ownSessionId: string): Record<string, unknown> | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isPlainObject(value) || value.sessionId !== ownSessionId || !isPlainObject(value.event)) return null;
  return value.event;
}

export function stampMonitor(event: Record<string, unknown>, monitorId: string): Record<string, unknown> {
  return event.kind === "pointer_move" ? { ...event, monitor_id: monitorId } : event;
}

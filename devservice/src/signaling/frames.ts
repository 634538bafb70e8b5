import { jsonTextShape } from '../http/json-text.js';

export interface SignalingMessage {
  type: string;
  session_id: string;
  payload: unknown;
}

export function errorMessage(sessionId: string, code: string, message: string): SignalingMessage {
  return { type: 'error', session_id: sessionId, payload: { code, message } };
}

// A frame's text read as a signalling message, or null when it is none.
export function parseMessage(text: string): SignalingMessage | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  if (typeof record.type !== 'string' || typeof record.session_id !== 'string') return null;
  return { type: record.type, session_id: record.session_id, payload: record.payload ?? null };
}

const SDP_MAX_BYTES = 60_000;
const CANDIDATE_MAX_BYTES = 8_192;

function payloadProblem(message: SignalingMessage): string | null {
  const payload = message.payload;
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return 'the payload is a JSON object';
  const fields = payload as Record<string, unknown>;
  switch (message.type) {
    case 'error':
    case 'heartbeat':
      return null;
    case 'disconnect':
      return typeof fields.reason === 'string' ? null : 'a disconnect carries a text reason';
    case 'session_offer':
    case 'session_answer': {
      const sdp = fields.sdp;
      if (typeof sdp !== 'string') return 'an offer or answer carries a text sdp';
      const bytes = Buffer.byteLength(sdp, 'utf8');
      return bytes >= 3 && bytes <= SDP_MAX_BYTES && sdp.startsWith('v=0') ? null : 'an sdp has 3 to 60000 bytes and begins with v=0';
    }
    case 'ice_candidate': {
      const candidate = fields.candidate;
      if (typeof candidate !== 'string') return 'an ice_candidate carries a text candidate';
      return Buffer.byteLength(candidate, 'utf8') <= CANDIDATE_MAX_BYTES ? null : 'a candidate has at most 8192 bytes';
    }
    case 'permission_update':
      return Array.isArray(fields.granted_permissions) ? null : 'a permission_update carries a granted_permissions array';
    default:
      return `the type ${message.type} is one of the signalling types`;
  }
}

const RELAYED_ORDER = 'type,session_id,payload';
const OWN_ORDER = 'payload,session_id,type';

// The app writes the messages it relays with the keys type, session_id,
// payload, and its own heartbeat and leave-taking disconnect with the keys in
// ascending order; a disconnect may come either way.
function keyOrderProblem(type: string, keys: string[]): string | null {
  const order = keys.join(',');
  const allowed = type === 'heartbeat' ? [OWN_ORDER] : type === 'disconnect' ? [RELAYED_ORDER, OWN_ORDER] : [RELAYED_ORDER];
  return allowed.includes(order) ? null : `the keys of a ${type} message are written in the order ${allowed.join(' or ')}`;
}

export function messageWireProblem(text: string, message: SignalingMessage): string | null {
  const shape = jsonTextShape(text);
  if (!shape.compact) return 'a frame is compact JSON with no white space between tokens';
  return keyOrderProblem(message.type, shape.topLevelKeys) ?? payloadProblem(message);
}

export function authenticateWireProblem(text: string): string | null {
  const shape = jsonTextShape(text);
  if (!shape.compact) return 'a frame is compact JSON with no white space between tokens';
  return shape.topLevelKeys.join(',') === 'ticket,type' ? null : 'the authenticate message has exactly the keys ticket and type, in this order';
}

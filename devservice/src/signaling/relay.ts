import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import { WebSocketServer, type RawData, type WebSocket } from 'ws';
import type { Core } from '../core.js';
import { errorBody } from '../errors.js';
import { applyExpiry } from '../api/lifecycle.js';
import { isOpen } from '../api/records.js';
import { POLICY } from '../policy.js';
import { digest } from '../secrets.js';
import type { PeerRole, RemoteSession } from '../state.js';
import type { StateStore } from '../store.js';
import { authenticateWireProblem, errorMessage, messageWireProblem, parseMessage, type SignalingMessage } from './frames.js';

// Close codes the service uses; 4000 to 4999 is the range left to applications.
const CLOSE = {
  replaced: 4000,
  ticketRefused: 4401,
  notAuthenticated: 4408,
  sessionEnded: 1000,
} as const;

interface Peer {
  socket: WebSocket;
  session: RemoteSession;
  role: PeerRole;
  // the peer said goodbye itself, so its partner needs no second notice
  saidDisconnect: boolean;
  // when a frame or a pong last came from the peer, on the machine's own clock: silence is about
  // the connection, so moving the service clock does not make a peer silent
  lastHeardAt: number;
}

type SessionPeers = Partial<Record<PeerRole, Peer>>;

// Types a peer may not send: they would reach the other side as if the service had said so.
const SERVICE_ONLY_TYPES = new Set(['error', 'permission_update']);

const otherRole = (role: PeerRole): PeerRole => (role === 'host' ? 'controller' : 'host');

function frameText(data: RawData): string | null {
  const bytes = Array.isArray(data) ? Buffer.concat(data) : Buffer.from(data as ArrayBuffer);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

function sendMessage(socket: WebSocket, message: SignalingMessage): void {
  socket.send(JSON.stringify(message));
}

// Pairs the host and the controller of each session and passes every message
// of one to the other.
export class SignalingRelay {
  private readonly server = new WebSocketServer({ noServer: true, maxPayload: POLICY.signalingMaxFrameBytes });
  private readonly sessions = new Map<string, SessionPeers>();
  private readonly pinger: NodeJS.Timeout;

  constructor(
    private readonly core: Core,
    private readonly store: StateStore,
    private readonly strict: boolean,
    private readonly peerTimeoutMs: number,
  ) {
    core.events.on('sessionEnded', (sessionId, reason) => this.endSession(sessionId, reason));
    core.hasSignalingPeers = (sessionId) => this.sessions.has(sessionId);
    // A peer that vanished without closing (frozen, cut off) would otherwise keep its session
    // connected, and both devices in session, for good.
    this.pinger = setInterval(() => this.pingPeers(), peerTimeoutMs / 3);
    this.pinger.unref();
  }

  upgrade(request: IncomingMessage, socket: Duplex, head: Buffer): void {
    const refusal = this.strict ? upgradeProblem(request) : null;
    if (refusal) {
      const body = JSON.stringify(errorBody('wire_rule_violated', `Wire rule broken: ${refusal}.`));
      socket.end(`HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`);
      return;
    }
    this.server.handleUpgrade(request, socket, head, (ws) => this.awaitAuthentication(ws));
  }

  // Sends a message the service makes up itself (tests inject errors and permission
  // updates); false when that side is not connected. A permission update is the service
  // changing the session's grants: the session record and later tickets carry them.
  inject(sessionId: string, role: PeerRole, text: string): boolean {
    const peer = this.sessions.get(sessionId)?.[role];
    if (!peer) return false;
    const message = parseMessage(text);
    if (message?.type === 'permission_update') {
      peer.session.grantedPermissions = grantsOf(message);
      this.store.changed();
    }
    peer.socket.send(text);
    return true;
  }

  close(sessionId: string, role: PeerRole, code: number, reason: string): boolean {
    const peer = this.sessions.get(sessionId)?.[role];
    if (!peer) return false;
    peer.socket.close(code, reason);
    return true;
  }

  shutdown(): void {
    clearInterval(this.pinger);
    for (const client of this.server.clients) client.terminate();
    this.server.close();
  }

  private awaitAuthentication(socket: WebSocket): void {
    // The socket closes itself after a protocol error (an oversized frame, bad
    // framing); without a listener the error would end the whole process.
    socket.on('error', () => {});
    const timer = setTimeout(() => socket.close(CLOSE.notAuthenticated, 'authentication_timeout'), POLICY.signalingAuthenticationTimeoutMs);
    socket.once('message', (data) => {
      clearTimeout(timer);
      this.authenticate(socket, data);
    });
    socket.once('close', () => clearTimeout(timer));
  }

  private refuse(socket: WebSocket, code: string, message: string): void {
    sendMessage(socket, errorMessage('', code, message));
    socket.close(CLOSE.ticketRefused, code);
  }

  private authenticate(socket: WebSocket, data: RawData): void {
    const text = frameText(data) ?? '';
    let request: { type?: unknown; ticket?: unknown } = {};
    try {
      request = JSON.parse(text);
    } catch {
      // answered below as a frame without a ticket
    }
    if (typeof request !== 'object' || request === null || request.type !== 'authenticate' || typeof request.ticket !== 'string') {
      this.refuse(socket, 'authentication_required', 'The first message must be {"ticket":...,"type":"authenticate"}.');
      return;
    }
    const problem = this.strict ? authenticateWireProblem(text) : null;
    if (problem) {
      this.refuse(socket, 'wire_rule_violated', `Wire rule broken: ${problem}.`);
      return;
    }
    const now = this.core.clock.now();
    applyExpiry(this.core, now);
    const presented = digest(request.ticket);
    const ticket = this.core.state.tickets.find((candidate) => candidate.digest === presented);
    if (!ticket || ticket.expiresAt <= now) {
      this.refuse(socket, 'ticket_invalid', 'The signalling ticket is unknown, used or expired.');
      return;
    }
    // A ticket opens one socket only.
    this.core.state.tickets = this.core.state.tickets.filter((candidate) => candidate !== ticket);
    const session = this.core.state.sessions.find((candidate) => candidate.id === ticket.sessionId);
    if (!session || !isOpen(session)) {
      this.refuse(socket, 'session_not_active', 'The session has ended.');
      return;
    }
    this.join({ socket, session, role: ticket.role, saidDisconnect: false, lastHeardAt: Date.now() });
  }

  private join(peer: Peer): void {
    const { socket, session, role } = peer;
    const peers = this.sessions.get(session.id) ?? {};
    this.sessions.set(session.id, peers);
    const earlier = peers[role];
    peers[role] = peer;
    if (earlier) earlier.socket.close(CLOSE.replaced, 'replaced_by_new_connection');
    socket.send(
      JSON.stringify({ type: 'authenticated', session_id: session.id, peer_role: role, granted_permissions: session.grantedPermissions }),
    );
    this.updateStatus(session);
    socket.on('message', (data) => {
      peer.lastHeardAt = Date.now();
      this.relay(peer, data);
    });
    socket.on('pong', () => (peer.lastHeardAt = Date.now()));
    socket.on('close', () => this.leave(peer));
  }

  // Drops the peers that stayed silent for the time-out and pings the others; a dropped peer
  // leaves as if it had closed, so its partner hears of it and the session is no longer connected.
  private pingPeers(): void {
    const now = Date.now();
    for (const peers of this.sessions.values()) {
      for (const peer of Object.values(peers)) {
        if (now - peer.lastHeardAt >= this.peerTimeoutMs) peer.socket.terminate();
        else peer.socket.ping();
      }
    }
  }

  private relay(peer: Peer, data: RawData): void {
    const { socket, session, role } = peer;
    const text = frameText(data);
    const message = text === null ? null : parseMessage(text);
    if (text === null || message === null) {
      sendMessage(socket, errorMessage(session.id, 'invalid_message', 'The frame is not a signalling message.'));
      return;
    }
    const problem = this.strict ? messageWireProblem(text, message) : null;
    if (problem) {
      sendMessage(socket, errorMessage(session.id, 'wire_rule_violated', `Wire rule broken: ${problem}.`));
      return;
    }
    if (message.session_id !== session.id) {
      sendMessage(socket, errorMessage(session.id, 'session_mismatch', 'This connection belongs to another session.'));
      return;
    }
    // Only the service speaks for the service.
    if (SERVICE_ONLY_TYPES.has(message.type)) {
      sendMessage(socket, errorMessage(session.id, 'message_not_allowed', `Only the service sends ${message.type} messages.`));
      return;
    }
    session.lastActivityAt = this.core.clock.now();
    if (message.type === 'heartbeat') return;
    const partner = this.sessions.get(session.id)?.[otherRole(role)];
    if (!partner) {
      sendMessage(socket, errorMessage(session.id, 'peer_offline', 'The other side is not connected.'));
      return;
    }
    if (message.type === 'disconnect') peer.saidDisconnect = true;
    partner.socket.send(text);
  }

  private leave(peer: Peer): void {
    const peers = this.sessions.get(peer.session.id);
    if (!peers || peers[peer.role] !== peer) return;
    delete peers[peer.role];
    const partner = peers[otherRole(peer.role)];
    if (!partner) this.sessions.delete(peer.session.id);
    if (partner && !peer.saidDisconnect) {
      sendMessage(partner.socket, { type: 'disconnect', session_id: peer.session.id, payload: { reason: 'peer_left' } });
    }
    this.updateStatus(peer.session);
  }

  private endSession(sessionId: string, reason: string): void {
    const peers = this.sessions.get(sessionId);
    if (!peers) return;
    this.sessions.delete(sessionId);
    for (const peer of Object.values(peers)) {
      sendMessage(peer.socket, { type: 'disconnect', session_id: sessionId, payload: { reason } });
      peer.socket.close(CLOSE.sessionEnded, 'session_ended');
    }
  }

  private updateStatus(session: RemoteSession): void {
    if (!isOpen(session)) return;
    const peers = this.sessions.get(session.id) ?? {};
    const now = this.core.clock.now();
    if (peers.host && peers.controller) {
      session.status = 'connected';
      session.startedAt ??= now;
    } else if (session.status === 'connected') {
      session.status = 'reconnecting';
    }
    session.lastActivityAt = now;
    this.store.changed();
  }
}

// The grants a permission update names; the admin port checked them before.
function grantsOf(message: SignalingMessage): string[] {
  return (message.payload as { granted_permissions: string[] }).granted_permissions;
}

function upgradeProblem(request: IncomingMessage): string | null {
  if (request.headers.authorization !== undefined) return 'the signalling upgrade carries no Authorization header';
  if (request.headers['sec-websocket-protocol'] !== undefined) return 'the signalling upgrade asks for no subprotocol';
  if ((request.url ?? '').includes('?')) return 'the signalling URL carries no query';
  return null;
}

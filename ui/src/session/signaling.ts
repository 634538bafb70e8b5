// The back end's signalling relay and the live session it guards, as the front end sees them.
import { invoke } from "../core/bridge";
import type { TicketIceServer } from "./ice";
import type { PeerRole } from "./protocol";

export interface SignalingSession {
  session_id: string;
  peer_role: PeerRole | string;
  granted_permissions: string[];
  transport_status?: string;
  ice_servers?: TicketIceServer[];
}

export interface SignalingMessage {
  type: string;
  session_id: string;
  payload: unknown;
}

export interface MonitorInfo {
  id: string;
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  primary: boolean;
  scaleFactor: number;
}

export function sendSignal(type: string, sessionId: string, payload: Record<string, unknown>): Promise<unknown> {
  return invoke("remote_signaling_send", { message: { type, session_id: sessionId, payload } });
}

export function receiveSignal(): Promise<SignalingMessage | null> {
  return invoke<SignalingMessage | null>("remote_signaling_receive");
}

export function primaryMonitorId(monitors: MonitorInfo[]): string {
  return (monitors.find((monitor) => monitor.primary) ?? monitors[0])?.id ?? "";
}

// Starts signalling for the session and finds the monitor to share, together; the ticket must
// give this side the role it expects.
export async function startSignaling(sessionId: string, role: PeerRole): Promise<{ session: SignalingSession; monitorId: string }> {
  const [session, monitors] = await Promise.all([
    invoke<SignalingSession>("remote_signaling_start", { sessionId }),
    invoke<MonitorInfo[]>("desktop_monitors"),
  ]);
  if (session.peer_role !== role) throw new Error(`${role}_role_required`);
  return { session, monitorId: primaryMonitorId(monitors) };
}

// The back end holds one live session for the whole application. A window that stops late
// (a replaced indicator, say) must not tear down the session that took its place.
export async function ownsLiveSession(sessionId: string): Promise<boolean> {
  try {
    const live = await invoke<SignalingSession | null>("remote_signaling_snapshot");
    return live === null || live.session_id === sessionId;
  } catch {
    return true;
  }
}

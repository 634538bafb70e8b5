// How the host answers the controller's requests on the session channel.
import { isReplyType, refusalTypeFor, REFUSAL_PAYLOAD, type SessionMessage, type SessionMessageType } from "./protocol";
import type { MonitorInfo } from "./signaling";

export interface HostRequestContext {
  monitorId: string;
  // the host's user has stopped sharing: nothing the controller says may restart capture
  sharingPaused(): boolean;
  readPeerStats(): Promise<unknown>;
  readCaptureMetrics(): Promise<unknown>;
  listMonitors(): Promise<MonitorInfo[]>;
  switchMonitor(monitorId: string): Promise<void>;
}

export interface HostReply {
  type: SessionMessageType;
  payload: Record<string, unknown>;
}

const orEmpty = <T>(call: Promise<T>, fallback: T) => call.catch(() => fallback);

export async function answerHostRequest(message: SessionMessage, context: HostRequestContext): Promise<HostReply | null> {
  const { monitorId } = context;
  switch (message.type) {
    case "stats-request": {
      const [peer, capture] = await Promise.all([context.readPeerStats(), orEmpty(context.readCaptureMetrics(), {})]);
      return { type: "stats-response", payload: { ok: true, peer, capture, activeMonitorId: monitorId } };
    }
    case "monitor-list": {
      const monitors = await orEmpty(context.listMonitors(), []);
      return { type: "monitor-list", payload: { ok: true, monitors, activeMonitorId: monitorId } };
    }
    case "monitor-select":
      return { type: "monitor-select-result", payload: await selectMonitor(message.payload.monitorId, context) };
    default:
      // A reply or refusal from the peer is never answered: two refusing sides would never stop.
      return isReplyType(message.type) ? null : { type: refusalTypeFor(message.type), payload: { ...REFUSAL_PAYLOAD } };
  }
}

async function selectMonitor(wanted: unknown, context: HostRequestContext): Promise<Record<string, unknown>> {
  const refuse = (error: string) => ({ ok: false, error, activeMonitorId: context.monitorId });
  if (context.sharingPaused()) return refuse("sharing_paused");
  const id = typeof wanted === "string" ? wanted : "";
  const monitors = await orEmpty(context.listMonitors(), []);
  if (!id || !monitors.some((monitor) => monitor.id === id)) return refuse("monitor_unavailable");
  try {
    // The switch itself refuses once sharing has been paused meanwhile.
    await context.switchMonitor(id);
  } catch {
    return refuse(context.sharingPaused() ? "sharing_paused" : "monitor_switch_failed");
  }
  return { ok: true, activeMonitorId: id };
}

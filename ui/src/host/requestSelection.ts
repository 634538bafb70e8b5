// Which incoming request the host shows, and how the poll describes what it found.
import { digitsOf } from "../core/displayFormats";

export interface IncomingRequest {
  request_id: string;
  status: string;
  expires_at?: string | null;
  requested_mode: string;
  requested_permissions: string[];
  requester: { display_name: string };
  requesting_device: { public_device_id: string; name: string; platform: string };
}

export interface Selection {
  selected: IncomingRequest | null;
  key: string;
  stage: string;
  details: Record<string, unknown>;
}

export function selectIncomingRequest(requests: IncomingRequest[], thisDeviceId: string): Selection {
  const pending = requests.filter((request) => request.status === "pending");
  const described = pending.map((request) => {
    const requestingDeviceId = digitsOf(request.requesting_device.public_device_id);
    return { request, sameDevice: requestingDeviceId === thisDeviceId, requestingDeviceId };
  });
  const selected = described.find((entry) => !entry.sameDevice)?.request ?? null;
  const [key, stage] = selected
    ? [`selected:${selected.request_id}`, "host_incoming_request_received"]
    : requests.length === 0
      ? ["no_requests", "host_incoming_request_poll_empty"]
      : pending.length === 0
        ? ["no_pending_requests", "host_incoming_request_no_pending"]
        : ["same_device_only", "host_incoming_request_same_device_excluded"];
  const details = {
    currentDeviceId: thisDeviceId,
    incomingCount: requests.length,
    pendingCount: pending.length,
    selectedRequestId: selected?.request_id ?? null,
    requests: described.map(({ request, sameDevice, requestingDeviceId }) => ({
      requestId: request.request_id,
      requestingDeviceId,
      sameDevice,
      status: request.status,
      expiresAt: request.expires_at ?? null,
      targetDeviceId: null,
    })),
  };
  return { selected, key, stage, details };
}

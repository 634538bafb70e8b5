import { describe, expect, it } from "vitest";
import { selectIncomingRequest, type IncomingRequest } from "./requestSelection";

const THIS_DEVICE = "111222333";
const request = (id: string, from: string, status = "pending"): IncomingRequest => ({
  request_id: id,
  status,
  expires_at: "2030-01-01T00:00:00Z",
  requested_mode: "desktop",
  requested_permissions: ["screen_view"],
  requester: { display_name: "Anna" },
  requesting_device: { public_device_id: from, name: "Laptop", platform: "windows" },
});

describe("the request the host shows", () => {
  it.each([
    ["nothing", [], null, "no_requests", "host_incoming_request_poll_empty"],
    ["only settled requests", [request("r1", "999888777", "approved")], null, "no_pending_requests", "host_incoming_request_no_pending"],
    ["only this device's own", [request("r1", "111 222 333")], null, "same_device_only", "host_incoming_request_same_device_excluded"],
    ["the first request from another device", [request("r1", "111-222-333"), request("r2", "999888777"), request("r3", "444555666")], "r2", "selected:r2", "host_incoming_request_received"],
  ])("%s", (_name, requests, selected, key, stage) => {
    const selection = selectIncomingRequest(requests, THIS_DEVICE);
    expect(selection.selected?.request_id ?? null).toBe(selected);
    expect(selection.key).toBe(key);
    expect(selection.stage).toBe(stage);
  });

  it("describes each pending request with digits-only device ids", () => {
    const { details } = selectIncomingRequest([request("r1", "111-222-333"), request("r2", "999888777", "declined")], THIS_DEVICE);
    expect(details).toEqual({
      currentDeviceId: THIS_DEVICE,
      incomingCount: 2,
      pendingCount: 1,
      selectedRequestId: null,
      requests: [{ requestId: "r1", requestingDeviceId: THIS_DEVICE, sameDevice: true, status: "pending", expiresAt: "2030-01-01T00:00:00Z", targetDeviceId: null }],
    });
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";

// A service whose access token has run out: every remote call is refused until the sign-in is
// restored.
let tokenExpired = true;
const restores = vi.fn();
const stages: string[] = [];
vi.mock("../core/bridge", () => ({
  reportDiagnostic: (stage: string) => stages.push(stage),
  invoke: async (command: string) => {
    switch (command) {
      case "host_lifecycle_polling_allowed":
        return true;
      case "auth_restore":
        restores();
        tokenExpired = false;
        return { authenticated: true };
      case "remote_settings_get":
        return { remoteAccessEnabled: true };
      case "get_registered_device_info":
        return { deviceId: "111-222-333" };
      case "remote_heartbeat":
      case "remote_requests":
        if (tokenExpired) throw { kind: "session_expired", message: "The session has expired." };
        return command === "remote_heartbeat" ? {} : [];
      default:
        throw new Error(`unexpected command ${command}`);
    }
  },
}));
vi.mock("../core/windowManager", () => ({
  openHostRequestOverlay: async () => undefined,
  closeHostRequestOverlay: async () => undefined,
}));

const { HostRequestLoops } = await import("./hostLoops");

describe("the host's loops after the access token ran out", () => {
  let loops: InstanceType<typeof HostRequestLoops> | null = null;
  afterEach(() => loops?.stop());

  it("renew the sign-in once and go on: the heartbeat and the request poll both succeed", async () => {
    loops = new HostRequestLoops();
    loops.start();
    await vi.waitFor(
      () => {
        expect(stages).toContain("host_heartbeat_succeeded");
        expect(stages).toContain("host_incoming_request_poll_succeeded");
      },
      { timeout: 5_000 },
    );
    expect(stages).not.toContain("host_heartbeat_failed");
    expect(stages).not.toContain("host_incoming_request_poll_failed");
    expect(restores).toHaveBeenCalledTimes(1);
  });
});

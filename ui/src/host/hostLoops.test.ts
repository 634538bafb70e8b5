import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// A service whose access token runs out as the first call of `expiresAt` comes, so that this
// call meets the refusal before the other loop can renew: from then on every remote call is
// refused until the sign-in is restored.
let expiresAt: string | null = null;
let tokenExpired = false;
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
        if (command === expiresAt) {
          expiresAt = null;
          tokenExpired = true;
        }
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

describe("the host's loops when the access token runs out", () => {
  let loops: InstanceType<typeof HostRequestLoops> | null = null;
  beforeEach(() => {
    stages.length = 0;
    restores.mockClear();
    tokenExpired = false;
  });
  afterEach(() => loops?.stop());

  it.each([
    ["at the heartbeat", "remote_heartbeat"],
    ["at the request poll", "remote_requests"],
  ])("%s: that loop renews the sign-in once and both go on", async (_name, command) => {
    expiresAt = command;
    loops = new HostRequestLoops();
    loops.start();
    await vi.waitFor(
      () => {
        expect(stages).toContain("host_heartbeat_succeeded");
        expect(stages).toContain("host_incoming_request_poll_succeeded");
      },
      { timeout: 5_000 },
    );
    expect(expiresAt).toBeNull();
    expect(stages).not.toContain("host_heartbeat_failed");
    expect(stages).not.toContain("host_incoming_request_poll_failed");
    expect(restores).toHaveBeenCalledTimes(1);
  });
});

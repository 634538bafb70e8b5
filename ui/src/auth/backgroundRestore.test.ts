import { describe, expect, it } from "vitest";
import type { AuthSnapshot } from "./authRecords";
import { restoreInBackground } from "./backgroundRestore";

const signedIn: AuthSnapshot = {
  authenticated: true,
  email: "anna.berg@example.com",
  device: { deviceId: "123456789", deviceName: "desk", platform: "linux", hostname: "desk", appVersion: "0.1.0", relayRegion: null, relayConnected: false },
};
const network = { kind: "network", message: "Brenvoly could not reach the server." };
const registration = { kind: "device_registration", message: "This device could not be registered." };

// Runs the loop over scripted answers (a failure is thrown); records what it reported and waited.
async function run(answers: unknown[], { cancelAfterCall = Infinity } = {}) {
  const reports: [string, Record<string, unknown>][] = [];
  const waits: number[] = [];
  let calls = 0;
  const outcome = await restoreInBackground({
    restore: async () => {
      const answer = answers[Math.min(calls++, answers.length - 1)];
      if (answer === signedIn || (answer as AuthSnapshot).authenticated === false) return answer as AuthSnapshot;
      throw answer;
    },
    report: (stage, details) => reports.push([stage, details]),
    wait: async (ms) => void waits.push(ms),
    cancelled: () => calls >= cancelAfterCall,
    retryDelay: (attempt) => attempt * 1_000,
  });
  return { outcome, reports, waits, calls };
}

describe("the background restore", () => {
  it("retries network failures and reports the restored account and device", async () => {
    const { outcome, reports, waits } = await run([network, network, signedIn]);
    expect(outcome).toEqual({ snapshot: signedIn });
    expect(waits).toEqual([1_000, 2_000]);
    expect(reports.map(([stage, details]) => `${stage} ${JSON.stringify(details)}`)).toEqual([
      'host_background_auth_restore_started {"attempt":1}',
      `host_background_auth_restore_failed {"attempt":1,"error_kind":"network","retryable":true,"retry_delay_ms":1000,"error":"${network.message}"}`,
      'host_background_auth_restore_started {"attempt":2}',
      `host_background_auth_restore_failed {"attempt":2,"error_kind":"network","retryable":true,"retry_delay_ms":2000,"error":"${network.message}"}`,
      'host_background_auth_restore_started {"attempt":3}',
      'host_background_auth_restore_succeeded {"attempt":3,"authenticated":true}',
      'HOST_AUTH_RESTORED {"attempt":3}',
      'HOST_DEVICE_RESTORED {"device_id":"123456789"}',
    ]);
  });

  it("gives up after the sixth retryable failure, which carries no delay", async () => {
    const { outcome, waits, reports, calls } = await run([network]);
    expect(calls).toBe(6);
    expect(waits).toHaveLength(5);
    expect(outcome).toEqual({ failure: network });
    expect(reports[reports.length - 1]?.[1]).toMatchObject({ attempt: 6, retryable: true, retry_delay_ms: 0 });
  });

  it.each([
    ["a device-registration failure", registration, "device_registration"],
    ["a plain text", "keyring locked", "unknown"],
  ])("does not retry %s", async (_name, failure, kind) => {
    const { outcome, calls, reports } = await run([failure]);
    expect(calls).toBe(1);
    expect(outcome).toEqual({ failure });
    expect(reports[reports.length - 1]?.[1]).toMatchObject({ error_kind: kind, retryable: false, retry_delay_ms: 0 });
  });

  it("a signed-out answer ends the loop without the restored milestones", async () => {
    const { outcome, reports } = await run([{ authenticated: false, email: null, device: null }]);
    expect(outcome).toEqual({ snapshot: { authenticated: false, email: null, device: null } });
    expect(reports.map(([stage]) => stage)).toEqual(["host_background_auth_restore_started", "host_background_auth_restore_succeeded"]);
  });

  it("an answer that arrives after the window went away changes nothing", async () => {
    const { outcome, reports } = await run([signedIn], { cancelAfterCall: 1 });
    expect(outcome).toBeNull();
    expect(reports.map(([stage]) => stage)).toEqual(["host_background_auth_restore_started"]);
  });
});

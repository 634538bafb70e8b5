import { describe, expect, it, vi } from "vitest";
import { accessCodeSecondsLeft, createAccessCodeSource, resolutionFromStatus, type PasscodeStatusReply } from "./accessCodeSource";

const now = Date.UTC(2026, 11, 17, 12, 0, 0);
const inTenMinutes = "2026-12-17T12:10:00Z";
const passed = "2026-12-17T11:59:00Z";

describe("seconds left of an expiry", () => {
  it.each([
    [null, 0],
    ["", 0],
    ["garbage", 0],
    [inTenMinutes, 600],
    [passed, 0],
    // No offset: UTC, the same reading as the shared countdowns.
    ["2026-12-17T12:10:00", 600],
    ["2026-12-17T14:10:00+02:00", 600],
    ["2026-12-17T12:00:00.900Z", 0],
  ])("%j gives %i", (expiresAt, seconds) => {
    expect(accessCodeSecondsLeft(expiresAt, now)).toBe(seconds);
  });
});

describe("status replies", () => {
  it.each<[PasscodeStatusReply, ReturnType<typeof resolutionFromStatus>]>([
    [{ active: true, passcode: "ABCD2345", expires_at: inTenMinutes }, { kind: "ready", passcode: "ABCD2345", expires_at: inTenMinutes }],
    [{ active: true, passcode: "ABCD2345", expires_at: null }, { kind: "ready", passcode: "ABCD2345", expires_at: null }],
    [{ active: true, passcode: "ABCD2345" }, { kind: "ready", passcode: "ABCD2345", expires_at: null }],
    [{ active: true, passcode: "", expires_at: inTenMinutes }, { kind: "active-without-code", expires_at: inTenMinutes }],
    [{ active: true, passcode: "ABCD2345", expires_at: passed }, { kind: "active-without-code", expires_at: passed }],
    [{ active: false, passcode: "ABCD2345" }, { kind: "inactive", expires_at: null }],
  ])("%j resolves as %j", (reply, resolution) => {
    expect(resolutionFromStatus(reply, now)).toEqual(resolution);
  });
});

function source(storage: Record<string, string>, fetchStatus: () => Promise<PasscodeStatusReply>) {
  return createAccessCodeSource({
    fetchStatus: vi.fn(fetchStatus),
    takePreloaded: (deviceId) => {
      const value = storage[deviceId] ?? null;
      delete storage[deviceId];
      return value;
    },
    now: () => now,
  });
}

describe("resolving the code", () => {
  it("uses the preloaded code once, then the cache, without asking the service", async () => {
    const storage = { "111222333": JSON.stringify({ passcode: " ABCD2345 ", expires_at: inTenMinutes }) };
    const fetchStatus = vi.fn(() => Promise.reject(new Error("not expected")));
    const codes = source(storage, fetchStatus);
    const ready = { kind: "ready", passcode: "ABCD2345", expires_at: inTenMinutes };
    await expect(codes.resolve("111222333")).resolves.toEqual(ready);
    expect(storage).toEqual({});
    await expect(codes.resolve("111222333")).resolves.toEqual(ready);
    expect(fetchStatus).not.toHaveBeenCalled();
  });

  it.each([
    ["a passed expiry", JSON.stringify({ passcode: "ABCD2345", expires_at: passed })],
    ["an empty code", JSON.stringify({ passcode: "  ", expires_at: inTenMinutes })],
    ["broken JSON", "{"],
  ])("drops a preloaded entry with %s and asks the service", async (_case, stored) => {
    const storage: Record<string, string> = { "111222333": stored };
    const fetchStatus = vi.fn(() => Promise.resolve({ active: false }));
    const codes = createAccessCodeSource({ fetchStatus, takePreloaded: (id) => storage[id] ?? null, now: () => now });
    await expect(codes.resolve("111222333")).resolves.toEqual({ kind: "inactive", expires_at: null });
    expect(fetchStatus).toHaveBeenCalledTimes(1);
  });

  it("shares one running status request, and asks again after an inactive answer", async () => {
    let answer: (reply: PasscodeStatusReply) => void = () => {};
    const fetchStatus = vi.fn(() => new Promise<PasscodeStatusReply>((resolve) => (answer = resolve)));
    const codes = createAccessCodeSource({ fetchStatus, takePreloaded: () => null, now: () => now });
    const first = codes.resolve("111222333");
    const second = codes.resolve("111222333");
    answer({ active: false });
    await expect(Promise.all([first, second])).resolves.toEqual([
      { kind: "inactive", expires_at: null },
      { kind: "inactive", expires_at: null },
    ]);
    expect(fetchStatus).toHaveBeenCalledTimes(1);
    void codes.resolve("111222333");
    expect(fetchStatus).toHaveBeenCalledTimes(2);
  });

  it("caches a late answer for the next caller, and leaves the cache alone on failure", async () => {
    const replies = [Promise.reject({ kind: "network", message: "network error" }), Promise.resolve({ active: true, passcode: "", expires_at: inTenMinutes })];
    const fetchStatus = vi.fn(() => replies.shift()!);
    const codes = createAccessCodeSource({ fetchStatus, takePreloaded: () => null, now: () => now });
    await expect(codes.resolve("111222333")).rejects.toEqual({ kind: "network", message: "network error" });
    await expect(codes.resolve("111222333")).resolves.toEqual({ kind: "active-without-code", expires_at: inTenMinutes });
    await expect(codes.resolve("111222333")).resolves.toEqual({ kind: "active-without-code", expires_at: inTenMinutes });
    expect(fetchStatus).toHaveBeenCalledTimes(2);
  });

  it("passes over an expired cached code", async () => {
    const fetchStatus = vi.fn(() => Promise.resolve({ active: true, passcode: "NEWC0DE1", expires_at: inTenMinutes }));
    const codes = createAccessCodeSource({ fetchStatus, takePreloaded: () => null, now: () => now });
    codes.remember("111222333", { kind: "ready", passcode: "OLDC0DE1", expires_at: passed });
    await expect(codes.resolve("111222333")).resolves.toMatchObject({ passcode: "NEWC0DE1" });
  });
});

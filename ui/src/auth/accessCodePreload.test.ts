import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { hasUsableExpiry, preloadAccessCode } from "./accessCodePreload";

const NOW = Date.parse("2026-12-17T06:00:00Z");

describe("hasUsableExpiry", () => {
  it.each([
    [undefined, true],
    [null, true],
    ["", true],
    ["2026-12-17T06:10:00Z", true],
    // No offset: UTC, so ten minutes ahead whatever the local zone.
    ["2026-12-17T06:10:00", true],
    ["2026-12-17T06:00:01Z", false],
    ["2026-12-17T06:00:01.5Z", true],
    ["2026-12-17T05:59:00Z", false],
    ["soon", false],
    [1_800_000_000_000, false],
  ])("%j is %s", (expiresAt, usable) => {
    expect(hasUsableExpiry(expiresAt, NOW)).toBe(usable);
  });
});

describe("preloadAccessCode", () => {
  const stored = new Map<string, string>();
  let replies: Record<string, unknown>;
  let calls: [string, unknown][];

  beforeEach(() => {
    vi.useFakeTimers({ now: NOW });
    stored.clear();
    calls = [];
    Object.assign(globalThis, {
      sessionStorage: { setItem: (key: string, value: string) => stored.set(key, value) },
      window: {
        __BRENVOLY_INTERNALS__: {
          invoke: (command: string, args: unknown) => {
            calls.push([command, args]);
            const reply = replies[command];
            return reply === "never" ? new Promise(() => {}) : Promise.resolve(reply);
          },
        },
      },
    });
  });
  afterEach(() => vi.useRealTimers());

  const KEY = "brenvoly-remote:preloaded-access-code:123456789";

  it.each([
    [
      "an active code with ten minutes left is kept without generating",
      { active: true, passcode: " AB12CD34 ", expires_at: "2026-12-17T06:10:00" },
      [],
      { passcode: "AB12CD34", expires_at: "2026-12-17T06:10:00" },
    ],
    [
      "an active code about to end is refreshed",
      { active: true, passcode: "AB12CD34", expires_at: "2026-12-17T06:00:00.500Z" },
      [["remote_passcode_generate", { refresh: true }]],
      { passcode: "NEWCODE1", expires_at: "2026-12-17T06:15:00Z" },
    ],
    [
      "an inactive code is generated anew",
      { active: false, passcode: null, expires_at: null },
      [["remote_passcode_generate", { refresh: false }]],
      { passcode: "NEWCODE1", expires_at: "2026-12-17T06:15:00Z" },
    ],
  ])("%s", async (_name, status, generateCalls, record) => {
    replies = { remote_passcode_status: status, remote_passcode_generate: { passcode: "NEWCODE1", expires_at: "2026-12-17T06:15:00Z" } };
    await preloadAccessCode("123456789");
    expect(calls.slice(1)).toEqual(generateCalls);
    expect(JSON.parse(stored.get(KEY)!)).toEqual(record);
  });

  it("a generate reply without a code stores nothing", async () => {
    replies = { remote_passcode_status: { active: false }, remote_passcode_generate: { passcode: "", expires_at: null } };
    await preloadAccessCode("123456789");
    expect(stored.size).toBe(0);
  });

  it("a status call that never answers ends the preload after 8 seconds", async () => {
    replies = { remote_passcode_status: "never" };
    const outcome = preloadAccessCode("123456789").catch((failure: Error) => failure.message);
    await vi.advanceTimersByTimeAsync(8_000);
    expect(await outcome).toBe("access_code_status_timeout");
    expect(stored.size).toBe(0);
  });
});

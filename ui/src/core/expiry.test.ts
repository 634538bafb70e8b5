import { describe, expect, it } from "vitest";
import { formatCountdown, parseExpiry, secondsUntil, startCountdown, type CountdownClock } from "./expiry";

describe("parseExpiry", () => {
  it.each([
    ["2026-12-17T05:00:00Z", "2026-12-17T05:00:00Z", Date.UTC(2026, 11, 17, 5), "ISO_OFFSET"],
    ["2026-12-17t05:00:00z", "2026-12-17t05:00:00z", Date.UTC(2026, 11, 17, 5), "ISO_OFFSET"],
    ["2026-12-17T07:00:00+02:00", "2026-12-17T07:00:00+02:00", Date.UTC(2026, 11, 17, 5), "ISO_OFFSET"],
    ["2026-12-17T00:30:00-0430", "2026-12-17T00:30:00-0430", Date.UTC(2026, 11, 17, 5), "ISO_OFFSET"],
    // Without an offset the service's time is UTC, whatever the machine's zone.
    ["  2026-12-17T05:00:00 ", "2026-12-17T05:00:00Z", Date.UTC(2026, 11, 17, 5), "ISO_UTC"],
    ["2026-12-17T05:00:00.123456", "2026-12-17T05:00:00.123456Z", Date.UTC(2026, 11, 17, 5, 0, 0, 123), "ISO_UTC"],
    ["2026-12-17T05:00", "2026-12-17T05:00Z", Date.UTC(2026, 11, 17, 5), "ISO_UTC"],
  ])("reads %j", (text, normalized, deadlineMs, format) => {
    expect(parseExpiry(text)).toEqual({ raw: text.trim(), normalized, deadlineMs, format });
  });

  it.each([null, undefined, "", "   ", "tomorrow", "2026-12-17", "2026-02-30T00:00:00Z", "2026-12-17T25:00:00Z", "Dec 17 2026 05:00"])(
    "gives none for %j",
    (text) => {
      expect(parseExpiry(text)).toBeNull();
    },
  );
});

describe("countdowns", () => {
  it.each([
    [10_000, 0, 10],
    [10_001, 0, 11],
    [500, 0, 1],
    [0, 0, 0],
    [0, 5_000, 0],
  ])("secondsUntil(%i, %i) is %i", (deadline, now, seconds) => {
    expect(secondsUntil(deadline, now)).toBe(seconds);
  });

  it.each([
    [0, "0 seconds"],
    [1, "1 second"],
    [1.9, "1 second"],
    [-3, "0 seconds"],
    [42, "42 seconds"],
  ])("formatCountdown(%d) is %j", (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });

  function manualClock() {
    let now = 0;
    let tick: (() => void) | null = null;
    const clock: CountdownClock = {
      now: () => now,
      every: (_ms, callback) => (tick = callback),
      cancel: () => (tick = null),
    };
    return { clock, advance: () => ((now += 1000), tick?.()), running: () => tick !== null };
  }

  it("ticks down to 0 and then stops its timer", () => {
    const { clock, advance, running } = manualClock();
    const seen: number[] = [];
    startCountdown(2_500, (seconds) => seen.push(seconds), clock);
    advance();
    advance();
    advance();
    advance();
    expect(seen).toEqual([3, 2, 1, 0]);
    expect(running()).toBe(false);
  });

  it("delivers 0 once without a timer for a past deadline, and stops on request", () => {
    const past = manualClock();
    const seen: number[] = [];
    startCountdown(-1, (seconds) => seen.push(seconds), past.clock);
    expect(seen).toEqual([0]);
    expect(past.running()).toBe(false);

    const future = manualClock();
    startCountdown(60_000, () => {}, future.clock)();
    expect(future.running()).toBe(false);
  });
});

import { describe, expect, it } from "vitest";
import { formatCountdown, parseExpiry, secondsUntil, startCountdown, type CountdownClock } from "./countdown";

describe("parseExpiry", () => {
  const at = (iso: string) => Date.parse(iso);
  it.each([
    // A stamp without an offset is UTC, never local time.
    ["2026-12-17T05:40:00", "2026-12-17T05:40:00Z", at("2026-12-17T05:40:00Z"), "ISO_UTC"],
    ["  2026-12-17T05:40:00.123456 ", "2026-12-17T05:40:00.123456Z", at("2026-12-17T05:40:00.123Z"), "ISO_UTC"],
    ["2026-12-17 05:40", "2026-12-17 05:40Z", at("2026-12-17T05:40:00Z"), "ISO_UTC"],
    ["2026-12-17T05:40:00Z", "2026-12-17T05:40:00Z", at("2026-12-17T05:40:00Z"), "ISO_OFFSET"],
    ["2026-12-17T05:40:00z", "2026-12-17T05:40:00z", at("2026-12-17T05:40:00Z"), "ISO_OFFSET"],
    ["2026-12-17T07:40:00+02:00", "2026-12-17T07:40:00+02:00", at("2026-12-17T05:40:00Z"), "ISO_OFFSET"],
    ["2026-12-17T00:40:00-0500", "2026-12-17T00:40:00-0500", at("2026-12-17T05:40:00Z"), "ISO_OFFSET"],
  ])("%j reads as %s", (text, normalized, deadlineMs, format) => {
    expect(parseExpiry(text)).toEqual({ raw: text.trim(), normalized, deadlineMs, format });
  });

  it.each([[null], [undefined], [""], ["   "], ["tomorrow"], ["March 7, 2026"], ["2026-12-17"], ["2026-13-45T99:99:00"], ["1734414000"]])(
    "%j gives none",
    (text) => {
      expect(parseExpiry(text)).toBeNull();
    },
  );
});

describe("secondsUntil and formatCountdown", () => {
  it.each([
    [10_000, 0, 10],
    [10_001, 0, 11],
    [999, 0, 1],
    [0, 0, 0],
    [0, 5_000, 0],
  ])("deadline %i at %i leaves %i s", (deadline, now, seconds) => {
    expect(secondsUntil(deadline, now)).toBe(seconds);
  });

  it.each([
    [1, "1 second"],
    [0, "0 seconds"],
    [2.9, "2 seconds"],
    [1.5, "1 second"],
    [-3, "0 seconds"],
  ])("%f reads %s", (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });
});

describe("startCountdown", () => {
  function manualClock(start: number) {
    let now = start;
    let tick: (() => void) | null = null;
    const clock: CountdownClock = {
      now: () => now,
      every: (_ms, onTick) => {
        tick = onTick;
        return () => (tick = null);
      },
    };
    return { clock, advance: (ms: number) => ((now += ms), tick?.()), running: () => tick !== null };
  }

  it("delivers at once, every second, and stops after 0", () => {
    const { clock, advance, running } = manualClock(0);
    const seen: number[] = [];
    startCountdown(2_500, (s) => seen.push(s), clock);
    for (let i = 0; i < 4; i++) advance(1_000);
    expect(seen).toEqual([3, 2, 1, 0]);
    expect(running()).toBe(false);
  });

  it("a passed deadline delivers 0 once and starts no timer", () => {
    const { clock, running } = manualClock(5_000);
    const seen: number[] = [];
    startCountdown(1_000, (s) => seen.push(s), clock);
    expect(seen).toEqual([0]);
    expect(running()).toBe(false);
  });

  it("the stop function cancels the timer", () => {
    const { clock, running } = manualClock(0);
    const stop = startCountdown(60_000, () => {}, clock);
    expect(running()).toBe(true);
    stop();
    expect(running()).toBe(false);
  });
});

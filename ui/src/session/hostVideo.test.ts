import { describe, expect, it } from "vitest";
import { nextPollDelay } from "./hostVideo";

describe("nextPollDelay", () => {
  const now = 1_000_000;
  // The next capture is due 66.67 ms after the last; the poll aims 4 ms after it.
  it.each([
    ["no frame fetched: one poll period", null, 67],
    ["frame captured just now: just after the next capture", now, 70.67],
    ["frame 30 ms old: sooner", now - 30, 40.67],
    ["frame 60 ms old: at most half a period sooner", now - 60, 33.5],
    ["frame from the future (clock step): at most half a period later", now + 200, 100.5],
  ])("%s", (_name, capturedAtMs, delay) => {
    expect(nextPollDelay(capturedAtMs, now)).toBeCloseTo(delay, 1);
  });
});

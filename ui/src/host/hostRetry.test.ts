import { describe, expect, it } from "vitest";
import { hostErrorKind, hostErrorText, isRetryableHostError, retryDelay } from "./hostRetry";

describe("host failures", () => {
  it.each([
    ["an AppError's JSON names its kind", { kind: "invalid_connection_request", message: "x" }, true],
    ["a network kind", { kind: "network", message: "unreachable" }, true],
    ["a kind in capitals", { kind: "Timeout" }, true],
    ["HTTP 503", "HTTP 503", true],
    ["status429", "status429", true],
    ["a whole-word 502", "upstream said 502.", true],
    ["503 followed by a letter", "code 503x", false],
    ["timeout spelled timed out", "the request timed out", true],
    ["a refused login", { kind: "api", message: "Forbidden" }, false],
    ["a plain text", "settings_read_failed: denied", false],
  ])("%s", (_name, failure, retryable) => {
    expect(isRetryableHostError(failure)).toBe(retryable);
  });

  it.each([
    ["text", "boom", "boom", "unknown"],
    [new Error("bad"), new Error("bad"), "bad", "unknown"],
    ["an AppError", { kind: "network", message: "m" }, '{"kind":"network","message":"m"}', "network"],
  ])("%s reads as its text and kind", (_name, failure, text, kind) => {
    expect(hostErrorText(failure)).toBe(text);
    expect(hostErrorKind(failure)).toBe(kind);
  });

  it("a failure that cannot be written as JSON has a fixed text", () => {
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(hostErrorText(cyclic)).toBe("unknown_host_poll_failure");
  });
});

describe("retryDelay", () => {
  const waits = (base: number, random: () => number) => [1, 2, 3, 4, 5].map((attempt) => retryDelay(attempt, base, 60_000, random));

  it("doubles from the base up to the cap", () => {
    expect(waits(15_000, () => 0)).toEqual([15_000, 30_000, 60_000, 60_000, 60_000]);
    expect(waits(2_000, () => 0)).toEqual([2_000, 4_000, 8_000, 16_000, 32_000]);
  });

  it("adds a jitter below a fifth of the wait, and at least 250 ms of room", () => {
    const top = () => 0.999_999;
    expect(waits(2_000, top)).toEqual([2_399, 4_799, 9_599, 19_199, 38_399]);
    expect(retryDelay(1, 1_000, 30_000, top)).toBe(1_249);
    expect(retryDelay(0, 1_000, 30_000, () => 0)).toBe(1_000);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { withTimeout } from "./timing";

describe("withTimeout", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const settleAfter = <T>(ms: number, outcome: { value?: T; failure?: unknown }) =>
    new Promise<T>((resolve, reject) =>
      setTimeout(() => ("failure" in outcome ? reject(outcome.failure) : resolve(outcome.value as T)), ms),
    );

  it.each([
    ["a call that answers first", 100, { value: "reply" }, { value: "reply" }],
    ["a call that fails first", 100, { failure: { kind: "network" } }, { failure: { kind: "network" } }],
    ["a call slower than the limit", 9_000, { value: "late" }, { failure: "access_code_status_timeout" }],
  ])("%s", async (_name, callMs, outcome, expected) => {
    const settled = withTimeout(settleAfter(callMs, outcome), 8_000, "access_code_status_timeout").then(
      (value) => ({ value }),
      (failure: unknown) => ({ failure: failure instanceof Error ? failure.message : failure }),
    );
    await vi.advanceTimersByTimeAsync(10_000);
    expect(await settled).toEqual(expected);
  });
});

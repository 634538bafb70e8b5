import { describe, expect, it } from "vitest";
import {
  authErrorMessage,
  authRetryDelay,
  errorKind,
  failureDetail,
  failureMessage,
  isDeviceSetupError,
  isRetryableAuthError,
  splitRecoveryDiagnostic,
} from "./failures";

const FALLBACK = "Brenvoly could not complete the authentication request.";

describe("messages and kinds of the three failure shapes", () => {
  it.each([
    ["an AppError with a message", { kind: "login", message: "The email or password is incorrect." }, "The email or password is incorrect.", "login"],
    ["an AppError without one", { kind: "session_expired" }, FALLBACK, "session_expired"],
    ["a settings text", "settings_write_failed: disk full", "settings_write_failed: disk full", ""],
    ["a shell refusal", "command `x` not found", "command `x` not found", ""],
    ["a message that is not a text", { kind: "api", message: 42 }, FALLBACK, "api"],
    ["null", null, FALLBACK, ""],
    ["an Error", new Error("boom"), "boom", ""],
  ])("%s", (_name, failure, message, kind) => {
    expect(authErrorMessage(failure)).toBe(message);
    expect(errorKind(failure)).toBe(kind);
  });

  it("a screen's own sentence stands in for a failure without a text", () => {
    expect(failureMessage({ kind: "remote_unavailable" }, "Try again.")).toBe("Try again.");
    expect(failureMessage("plain", "Try again.")).toBe("plain");
  });
});

describe("splitRecoveryDiagnostic", () => {
  it.each([
    [
      "Recovery authorization expired. Try again.\nRECOVERY_DIAGNOSTIC[nonce_validate/nonce_expired]",
      "Recovery authorization expired. Try again.",
      "nonce_validate / nonce_expired",
    ],
    ["Failed.\nrecovery_diagnostic[STEP_1/why]  \n", "Failed.", "STEP_1 / why"],
    ["Failed.\nRECOVERY_DIAGNOSTIC[a/b] and more", "Failed.\nRECOVERY_DIAGNOSTIC[a/b] and more", ""],
    ["Failed.\nRECOVERY_DIAGNOSTIC[a-b/c]", "Failed.\nRECOVERY_DIAGNOSTIC[a-b/c]", ""],
    ["No marker here.", "No marker here.", ""],
  ])("%j", (message, expectedMessage, reference) => {
    expect(splitRecoveryDiagnostic({ kind: "device_registration", message })).toEqual({
      message: expectedMessage,
      diagnosticReference: reference,
    });
  });
});

describe("device-setup and retry verdicts", () => {
  it.each([
    [{ kind: "device_registration", message: "anything" }, true, false],
    [{ kind: "api", message: "This device identity could not be verified." }, true, false],
    [{ kind: "api", message: "The device is missing its security credentials." }, true, false],
    [{ kind: "network", message: "Brenvoly could not reach the server." }, false, true],
    [{ kind: "api", message: "The request timed out." }, false, true],
    ["connection refused", false, true],
    [{ kind: "api", message: "The remote service could not be reached." }, false, true],
    [{ kind: "login", message: "The email or password is incorrect." }, false, false],
    [{ kind: "session_expired" }, false, false],
  ])("%j", (failure, deviceSetup, retryable) => {
    expect(isDeviceSetupError(failure)).toBe(deviceSetup);
    expect(isRetryableAuthError(failure)).toBe(retryable);
  });
});

describe("authRetryDelay", () => {
  it.each([
    [0, 1_000, 1_249],
    [1, 1_000, 1_249],
    [2, 2_000, 2_399],
    [5, 16_000, 19_199],
    [6, 30_000, 35_999],
    [40, 30_000, 35_999],
  ])("attempt %i lies in %i..%i ms", (attempt, low, high) => {
    expect(authRetryDelay(attempt, () => 0)).toBe(low);
    expect(authRetryDelay(attempt, () => 0.999_999_9)).toBe(high);
  });
});

describe("a failure written into the runtime log", () => {
  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;

  it.each([
    ["a text", "boom", "boom"],
    ["an Error", new Error("bad"), "bad"],
    ["an AppError", { kind: "network", message: "m" }, '{"kind":"network","message":"m"}'],
    ["nothing", undefined, "fallback"],
    ["a cycle", cyclic, "fallback"],
  ])("%s reads %j", (_name, failure, text) => {
    expect(failureDetail(failure, "fallback")).toBe(text);
  });
});

import { describe, expect, it } from "vitest";
import { accessCodeFailureText, generateFailureOutcome, isRateLimited, isUnreachable, statusFailureOutcome } from "./accessCodeFailure";

describe("failure text", () => {
  it.each([
    ["plain", "plain"],
    [new Error("boom"), "boom"],
    [{ kind: "remote_api", message: "rate_limited: slow down" }, "rate_limited: slow down"],
    [{ kind: "session_expired" }, '{"kind":"session_expired"}'],
    [42, ""],
    [null, ""],
  ])("of %j is %j", (failure, text) => {
    expect(accessCodeFailureText(failure)).toBe(text);
  });
});

describe("classification", () => {
  it.each([
    ["HTTP 429", true],
    ["remote_api_error: Remote service request failed (HTTP 429)", true],
    ["code 14290", false],
    ["4291", false],
    ["rate_limited: wait", true],
    ["Rate limit reached", true],
    ["ratelimit", true],
    ["rate  limit", false],
    ["Too Many Requests", true],
    ["Something else", false],
  ])("%j rate-limited: %s", (text, expected) => {
    expect(isRateLimited(text)).toBe(expected);
  });

  it.each([
    ["network error sending request for url (https://127.0.0.1:8443/api/v1/remote/passcodes/status)", true],
    ["access_code_status_timeout", true],
    ["access_code_request_timeout", true],
    ["Could not reach the service", true],
    ["offline", true],
    ["device: Device ID is missing.", false],
  ])("%j unreachable: %s", (text, expected) => {
    expect(isUnreachable(text)).toBe(expected);
  });
});

describe("messages", () => {
  it.each([
    ["HTTP 429", "Access-code status is temporarily limited. Try again after the cooldown.", false],
    ["429 timeout", "Access-code status is temporarily limited. Try again after the cooldown.", true],
    ["access_code_status_timeout", "Unable to reach Brenvoly. Check your connection and try again.", true],
    [{ kind: "remote_api", message: "conflict: nope" }, "Unable to check the current access code. Try again.", false],
  ])("status failure %j", (failure, message, offline) => {
    expect(statusFailureOutcome(failure)).toEqual({ message, offline });
  });

  it.each([
    ["too many requests", "Access-code requests are temporarily limited. Keep using the current code or try again after the cooldown.", false],
    ["access_code_request_timeout", "Unable to reach Brenvoly. Check your connection and try again.", true],
    ["invalid_response: error decoding response body", "Unable to retrieve a secure access code. Try again.", false],
  ])("generation failure %j", (failure, message, offline) => {
    expect(generateFailureOutcome(failure)).toEqual({ message, offline });
  });
});

import { expect, it } from "vitest";
import { REMOTE_CONNECTION_FAILED, transportFailureText } from "./failureText";

it.each([
  ["webrtc_failed", "webrtc_failed"],
  ["connect_timeout", "connect_timeout"],
  ["device_revoked", "device_revoked"],
  ["", REMOTE_CONNECTION_FAILED],
  ["failure", REMOTE_CONNECTION_FAILED],
  ["Your computer is infected. Call 0800 123 456 now", REMOTE_CONNECTION_FAILED],
  ["toString", REMOTE_CONNECTION_FAILED],
])("a failure coded %j reads %j", (code, shown) => {
  expect(transportFailureText(code)).toBe(shown);
});

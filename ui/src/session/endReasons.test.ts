import { expect, it } from "vitest";
import { endReasonForRole, mapEndReason, sessionEndReasons } from "./endReasons";

it.each([
  ...sessionEndReasons.map((reason): [string, string] => [reason, reason]),
  ["request_timeout", "network_timeout"],
  ["host_ended", "host_disconnect"],
  ["controller_ended", "controller_disconnect"],
  ["controller_cancelled", "controller_disconnect"],
  ["controller_window_closed", "controller_disconnect"],
  ["webrtc_failed", "failure"],
  ["toString", "failure"],
  ["", "failure"],
])("stop reason %j ends the session as %s", (reason, endReason) => {
  expect(mapEndReason(reason)).toBe(endReason);
});

it.each([
  ["host", "host_disconnect"],
  ["controller", "controller_disconnect"],
  ["", "controller_disconnect"],
  ["HOST", "controller_disconnect"],
])("role %j ends the session as %s", (role, endReason) => {
  expect(endReasonForRole(role)).toBe(endReason);
});

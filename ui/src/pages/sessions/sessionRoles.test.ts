import { describe, expect, it } from "vitest";
import {
  buildSessionRoles,
  endConfirmedByReload,
  endFailureMessage,
  endedFromElsewhereMessage,
  sessionStatusLabel,
  stillActiveMessage,
  type ConnectionRequestRecord,
} from "./sessionRoles";

const thisDevice = "111222333";
const request = (session_id: string | null, name: string, public_device_id: string): ConnectionRequestRecord => ({
  session_id,
  requesting_device: { name, public_device_id },
});

describe("session roles", () => {
  const roles = buildSessionRoles(
    [request("s-host", "Ada's laptop", "999888777"), request("s-both", "Ada's laptop", "999888777"), request(null, "x", "1")],
    [request("s-mine", "Me", thisDevice), request("s-both", "Me", thisDevice), request("s-other", "Other", "555444333")],
    thisDevice,
  );

  it.each([
    ["s-host", { name: "Ada's laptop", role: "Host", canTerminate: false, endReason: "host_disconnect" }],
    ["s-mine", { name: "Remote Brenvoly device", role: "Controller", canTerminate: true, endReason: "controller_disconnect" }],
    // Found in both lists: the outgoing request wins.
    ["s-both", { name: "Remote Brenvoly device", role: "Controller", canTerminate: true, endReason: "controller_disconnect" }],
    // Started by another device of the account: no end button.
    ["s-other", { name: "Remote Brenvoly device", role: "Controller", canTerminate: false, endReason: "controller_disconnect" }],
  ])("%s", (sessionId, role) => {
    expect(roles.get(sessionId)).toEqual(role);
  });

  it("skips requests without a session", () => {
    expect([...roles.keys()].sort()).toEqual(["s-both", "s-host", "s-mine", "s-other"]);
  });

  it.each([
    ["authorizing", "Authorizing"],
    ["failed", "Failed"],
    ["paused_by_host", "paused_by_host"],
  ])("status %s reads %j", (status, label) => {
    expect(sessionStatusLabel(status)).toBe(label);
  });
});

describe("a failed end", () => {
  it.each([
    [{ kind: "remote_api", message: "not_session_party: This device takes no part in the session. (HTTP 403)" }, endedFromElsewhereMessage],
    [{ kind: "remote_api", message: "forbidden: no" }, endedFromElsewhereMessage],
    ["Only a participant may end it", endedFromElsewhereMessage],
    [{ kind: "network", message: "network error sending request for url (x)" }, stillActiveMessage],
    [{ kind: "session_expired" }, stillActiveMessage],
  ])("%j shows %j", (failure, message) => {
    expect(endFailureMessage(failure)).toBe(message);
  });

  const listed = (status: string) => [{ session_id: "s1", status, mode: "desktop", created_at: "2026-12-17T12:00:00Z" }];
  it.each([
    ["a failed reload", null, false],
    ["the session still connected", listed("connected"), false],
    ["the session ended", listed("ended"), true],
    ["the session gone", [], true],
  ])("is done after all with %s: %s", (_case, reloaded, done) => {
    expect(endConfirmedByReload(reloaded, "s1")).toBe(done);
  });
});

import { describe, expect, it } from "vitest";
import { decideApproval, requestedAccessText } from "./approvalGrants";

const allowAll = { remoteAccessEnabled: true, screenView: true, remoteInput: true };

describe("what Accept grants", () => {
  it.each([
    ["view and control", ["screen_view", "remote_input"], allowAll, { granted: ["screen_view", "remote_input"] }],
    ["control switched off", ["screen_view", "remote_input"], { ...allowAll, remoteInput: false }, { granted: ["screen_view"] }],
    ["unknown permissions dropped, order kept", ["remote_input", "file_transfer", "screen_view"], allowAll, { granted: ["remote_input", "screen_view"] }],
    ["nothing usable", ["file_transfer"], allowAll, { refusal: "This request does not ask to view the screen." }],
    ["control without the screen", ["remote_input"], allowAll, { refusal: "This request does not ask to view the screen." }],
    ["screen access off", ["screen_view"], { ...allowAll, screenView: false }, { refusal: "Remote screen access is disabled in Settings." }],
    ["remote access off", ["screen_view"], { ...allowAll, remoteAccessEnabled: false }, { refusal: "Remote screen access is disabled in Settings." }],
  ])("%s", (_name, requested, settings, decision) => {
    expect(decideApproval(requested, settings)).toEqual(decision);
  });

  it.each([
    [["screen_view"], "View only"],
    [["screen_view", "remote_input"], "View and control"],
  ])("%j is shown as %s", (requested, text) => {
    expect(requestedAccessText(requested)).toBe(text);
  });
});

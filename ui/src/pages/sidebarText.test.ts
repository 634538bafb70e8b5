import { describe, expect, it } from "vitest";
import { accountInitials, accountLabel, serviceStatusText } from "./sidebarText";

describe("account initials", () => {
  it.each([
    ["anna.berg@example.com", "AB"],
    ["jo_k@example.com", "JK"],
    ["maria@example.com", "MA"],
    ["a@example.com", "A"],
    ["a-b-c@example.com", "AB"],
    ["  Ola  Nordmann  ", "ON"],
    ["._-@example.com", "BR"],
    ["", "BR"],
    [accountLabel(null), "BA"],
    [accountLabel(""), "BA"],
  ])("%j gives %s", (label, initials) => {
    expect(accountInitials(label)).toBe(initials);
  });
});

describe("the sidebar's service line", () => {
  it.each([
    ["unavailable", "peer-connected", "Service unavailable"],
    ["unknown", "peer-connected", "Checking connection"],
    ["connected", "peer-connected", "Connected"],
    ["connected", "waiting-peer", "Waiting for peer"],
    ["connected", "connecting", "Connecting"],
    ["connected", "idle", "Secure connection"],
    ["connected", "failed", "Secure connection"],
  ] as const)("api %s, signalling %s reads %s", (api, signaling, text) => {
    expect(serviceStatusText({ api, signaling })).toBe(text);
  });
});

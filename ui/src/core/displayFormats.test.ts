import { describe, expect, it } from "vitest";
import { formatMinutesSeconds, formatPartnerId, groupDigits } from "./displayFormats";

describe("device IDs", () => {
  it.each([
    ["123456789", "123 456 789", "123 456 789"],
    ["1234567890", "123 456 789", "123 456 789 0"],
    ["12345", "123 45", "123 45"],
    ["123", "123", "123"],
    ["12-3 4a5", "123 45", "123 45"],
    ["no digits", "", ""],
  ])("%j is the partner ID %j and the device ID %j", (text, partnerId, deviceId) => {
    expect(formatPartnerId(text)).toBe(partnerId);
    expect(groupDigits(text)).toBe(deviceId);
  });
});

describe("minutes and seconds", () => {
  it.each([
    [600, "10:00"],
    [599, "09:59"],
    [7500, "125:00"],
    [5, "00:05"],
    [0, "00:00"],
  ])("%i seconds read %j", (seconds, text) => {
    expect(formatMinutesSeconds(seconds)).toBe(text);
  });
});

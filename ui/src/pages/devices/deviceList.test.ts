import { describe, expect, it } from "vitest";
import { matchesSearch, registeredDevicesText, selectionAfterLoad, type RegisteredDevice } from "./deviceList";

const device = (public_device_id: string, device_name: string): RegisteredDevice => ({
  public_device_id,
  device_name,
  platform: "linux",
  trusted: false,
  presence: "online",
});

describe("device list", () => {
  it.each([
    [0, "0 registered devices"],
    [1, "1 registered device"],
    [2, "2 registered devices"],
  ])("%i devices read %j", (count, text) => {
    expect(registeredDevicesText(count)).toBe(text);
  });

  it.each([
    ["", true],
    ["456", true],
    ["office", true],
    ["OFFICE PC 123", true],
    ["pc 999", false],
  ])("search %j finds the office PC: %s", (search, found) => {
    expect(matchesSearch(device("123456789", "Office PC"), search)).toBe(found);
  });

  it.each([
    ["", [device("1", "a"), device("2", "b")], "1"],
    ["", [], ""],
    ["2", [device("1", "a"), device("2", "b")], "2"],
    // A selected device missing from the reloaded list stays selected: the detail panel goes empty.
    ["9", [device("1", "a")], "9"],
  ])("selection %j after a load is %j", (current, devices, selected) => {
    expect(selectionAfterLoad(current, devices)).toBe(selected);
  });
});

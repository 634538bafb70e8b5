import { describe, expect, it } from "vitest";
import { defaultRemoteSettings, switchValue, withSwitch } from "./settingsModel";

describe("the Open minimized switch", () => {
  it.each([
    [false, false, false],
    [true, false, false],
    [false, true, false],
    [true, true, true],
  ])("openMinimized %s, configured %s shows %s", (openMinimized, openMinimizedConfigured, shown) => {
    expect(switchValue({ ...defaultRemoteSettings, openMinimized, openMinimizedConfigured }, "openMinimized")).toBe(shown);
  });

  it.each([true, false])("saved as %s marks the setting configured", (value) => {
    const stored = { ...defaultRemoteSettings, openMinimized: true, openMinimizedConfigured: false };
    expect(withSwitch(stored, "openMinimized", value)).toEqual({ ...stored, openMinimized: value, openMinimizedConfigured: true });
  });

  it("other switches change their own key only", () => {
    expect(withSwitch(defaultRemoteSettings, "screenView", false)).toEqual({ ...defaultRemoteSettings, screenView: false });
  });
});

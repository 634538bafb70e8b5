import { describe, expect, it } from "vitest";
import { barTitle, elapsedText, firstName, indicatorState, routeText } from "./indicatorText";

describe("the indicator's texts", () => {
  it.each([
    ["Connected", false, false, "Anna  Berg", "Anna is controlling this PC"],
    ["Connected", false, false, "   ", "Remote user is controlling this PC"],
    ["Reconnecting", false, false, "Anna", "Brenvoly Reconnecting"],
    ["Connected", true, true, "Anna", "Screen sharing stopped"],
    ["Connected", false, true, "Anna", "Remote control paused"],
  ])("%s, screen paused %s, control paused %s, %j", (status, screenPaused, controlPaused, name, title) => {
    expect(barTitle(status, indicatorState(screenPaused, controlPaused), name)).toBe(title);
  });

  it.each([
    [0, 0, "00:00"],
    [61_999, 0, "01:01"],
    [0, 5_000, "00:00"],
    [6_000_000, 0, "100:00"],
  ])("%i ms after %i reads %s", (now, start, text) => {
    expect(elapsedText(now, start)).toBe(text);
  });

  it.each([
    ["relay", "Relayed connection"],
    ["host", "Direct connection"],
    [null, "Connection route pending"],
  ])("route %s reads %s", (route, text) => {
    expect(routeText(route)).toBe(text);
  });

  it("a missing name is a remote user", () => {
    expect(firstName(undefined)).toBe("Remote user");
  });
});

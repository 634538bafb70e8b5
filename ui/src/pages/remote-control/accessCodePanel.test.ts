import { describe, expect, it } from "vitest";
import { expiredText, showing, tick } from "./accessCodePanel";

const now = Date.UTC(2026, 11, 17, 12, 0, 0);
const at = (secondsLater: number) => now + secondsLater * 1000;

describe("access-code countdown", () => {
  it.each([
    ["ten minutes ahead", "2026-12-17T12:10:00Z", 600, at(600)],
    ["an expiry without an offset, read as UTC", "2026-12-17T12:10:00", 600, at(600)],
    ["no expiry", null, 0, null],
    ["less than a second left", "2026-12-17T12:00:00.500Z", 0, null],
  ])("a code with %s starts at %i seconds", (_case, expiresAt, secondsLeft, deadlineMs) => {
    expect(showing("K7Q2M9XA", expiresAt, now)).toEqual({ state: "ready", code: "K7Q2M9XA", message: "", secondsLeft, deadlineMs });
  });

  const counting = showing("K7Q2M9XA", "2026-12-17T12:00:03Z", now);
  const expired = { state: "error", code: "", secondsLeft: 0, deadlineMs: null, message: expiredText };

  it.each([
    ["on time", at(1), { ...counting, secondsLeft: 2 }],
    ["before a whole second has passed", at(0), counting],
    // A stalled timer shows what is really left, here nothing.
    ["after a stall", at(3.7), expired],
    ["at the deadline", at(3), expired],
  ])("a tick %s", (_case, tickAt, panel) => {
    expect(tick(counting, tickAt)).toEqual(panel);
  });

  it("leaves a code without a countdown as it is", () => {
    const lasting = showing("K7Q2M9XA", null, now);
    expect(tick(lasting, at(10_000))).toBe(lasting);
    const late = showing("K7Q2M9XA", "2026-12-17T12:00:00.500Z", now);
    expect(tick(late, at(5))).toBe(late);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { INTERRUPTION_AFTER_MUTE_MS, watchVideoInterruption } from "./videoInterruption";

// A track event and the milliseconds before it.
type Step = readonly [number, "mute" | "unmute" | "ended"];

// What the overlay is told after the track's events and `thenMs` more.
function shownAfter(steps: readonly Step[], thenMs: number): boolean[] {
  const track = new EventTarget();
  const shown: boolean[] = [];
  const stop = watchVideoInterruption(track, (interrupted) => shown.push(interrupted));
  for (const [waitMs, type] of steps) {
    vi.advanceTimersByTime(waitMs);
    track.dispatchEvent(new Event(type));
  }
  vi.advanceTimersByTime(thenMs);
  stop();
  return shown;
}

describe("the controller's video interruption", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each<[string, Step[], number, boolean[]]>([
    ["a still picture's mutes between redraws show nothing", [[0, "mute"], [900, "unmute"], [100, "mute"], [900, "unmute"]], 10_000, [false, false]],
    ["a mute that lasts shows the interruption", [[0, "mute"]], INTERRUPTION_AFTER_MUTE_MS, [true]],
    ["the picture coming back ends the interruption", [[0, "mute"], [INTERRUPTION_AFTER_MUTE_MS + 500, "unmute"]], 0, [true, false]],
    ["a second mute does not bring the interruption sooner", [[0, "mute"], [1000, "mute"]], INTERRUPTION_AFTER_MUTE_MS - 1001, []],
    ["an ended track shows it at once", [[0, "ended"]], 0, [true]],
  ])("%s", (_case, steps, thenMs, expected) => {
    expect(shownAfter(steps, thenMs)).toEqual(expected);
  });

  it("changes nothing once it stops watching", () => {
    const track = new EventTarget();
    const onChange = vi.fn();
    const stop = watchVideoInterruption(track, onChange);
    track.dispatchEvent(new Event("mute"));
    stop();
    vi.advanceTimersByTime(INTERRUPTION_AFTER_MUTE_MS * 2);
    track.dispatchEvent(new Event("ended"));
    expect(onChange).not.toHaveBeenCalled();
  });
});

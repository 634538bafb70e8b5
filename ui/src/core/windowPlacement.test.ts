import { describe, expect, it } from "vitest";
import { logicalArea } from "./windowCommands";
import { controllerWindowSize, indicatorPosition, overlayPosition } from "./windowPlacement";

describe("window placement on the primary monitor", () => {
  const fullHd = logicalArea({ position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1 });
  const scaled = logicalArea({ position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, scaleFactor: 1.5 });

  it.each([
    ["1920 x 1080", fullHd, { width: 1848, height: 1008 }, { x: 630, y: 28 }, { x: 14, y: 982 }],
    ["1920 x 1080 at scale 1.5", scaled, { width: 1208, height: 648 }, { x: 310, y: 28 }, { x: 14, y: 622 }],
    ["a narrow monitor", { x: 100, y: 50, width: 680, height: 500 }, { width: 900, height: 640 }, { x: 116, y: 78 }, { x: 114, y: 452 }],
  ])("%s", (_name, area, size, overlay, bar) => {
    expect(controllerWindowSize(area)).toEqual(size);
    expect(overlayPosition(area)).toEqual(overlay);
    expect(indicatorPosition(area, "bar")).toEqual(bar);
  });

  it("places the indicator by its mode's height", () => {
    expect(indicatorPosition(fullHd, "controls")).toEqual({ x: 14, y: 708 });
    expect(indicatorPosition(fullHd, "minimal")).toEqual({ x: 14, y: 992 });
  });

  it("without a primary monitor the controller window is 1280 x 760", () => {
    expect(controllerWindowSize(null)).toEqual({ width: 1280, height: 760 });
  });

  it("a missing or zero scale factor counts as 1", () => {
    for (const scaleFactor of [0, null, undefined]) {
      expect(logicalArea({ position: { x: 10, y: 20 }, size: { width: 800, height: 600 }, scaleFactor })).toEqual({
        x: 10,
        y: 20,
        width: 800,
        height: 600,
      });
    }
  });
});

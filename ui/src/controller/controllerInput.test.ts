import { describe, expect, it } from "vitest";
import { HeldInput, wheelEvent } from "./heldInput";
import { mapPointerToVideo, nextZoomStep, stepZoom, type StageGeometry } from "./pictureGeometry";
import { readRequestProgress } from "./requestProgress";

const stage = (fields: Partial<StageGeometry>): StageGeometry => ({
  stageWidth: 1600,
  stageHeight: 900,
  videoWidth: 1920,
  videoHeight: 1080,
  layout: "fit",
  zoom: 100,
  scrollLeft: 0,
  scrollTop: 0,
  ...fields,
});

describe("mapPointerToVideo", () => {
  it.each([
    ["fit, centre", stage({}), [800, 450], { x: 0.5, y: 0.5 }],
    ["fit at zoom 200, centre", stage({ zoom: 200 }), [800, 450], { x: 0.5, y: 0.5 }],
    ["fit at zoom 200, corner", stage({ zoom: 200 }), [0, 0], { x: 0.25, y: 0.25 }],
    ["fit letterboxed, in the bar", stage({ stageWidth: 1000, stageHeight: 1000 }), [500, 100], null],
    ["fit letterboxed, picture top", stage({ stageWidth: 1000, stageHeight: 1000 }), [500, 218.75], { x: 0.5, y: 0 }],
    ["fill crops", stage({ stageWidth: 1000, stageHeight: 1000, layout: "fill" }), [500, 500], { x: 0.5, y: 0.5 }],
    ["actual, scrolled", stage({ layout: "actual", scrollLeft: 960, scrollTop: 540 }), [0, 0], { x: 0.5, y: 0.5 }],
    ["actual, beyond the picture", stage({ layout: "actual", stageWidth: 4000 }), [3000, 10], null],
    ["no video size yet", stage({ videoWidth: 0 }), [10, 10], null],
  ] as const)("%s", (_name, geometry, [x, y], position) => {
    const mapped = mapPointerToVideo(geometry, x, y);
    if (position === null) expect(mapped).toBeNull();
    else {
      expect(mapped!.x).toBeCloseTo(position.x, 6);
      expect(mapped!.y).toBeCloseTo(position.y, 6);
    }
  });
});

describe("zoom", () => {
  it.each([
    [175, -1, 200],
    [175, 1, 150],
    [300, -1, 300],
    [25, 1, 25],
    [100, -3, 125],
  ])("Ctrl + wheel from %i with delta %i gives %i", (zoom, deltaY, next) => {
    expect(nextZoomStep(zoom, deltaY)).toBe(next);
  });

  it("the buttons step by 25 within 25..300", () => {
    expect([stepZoom(300, 1), stepZoom(25, -1), stepZoom(150, 1)]).toEqual([300, 25, 175]);
  });
});

describe("held input", () => {
  it("releases every held key and button once, keys first, after the focus is lost", () => {
    const held = new HeldInput();
    held.note({ kind: "key", code: "ShiftLeft", down: true });
    held.note({ kind: "key", code: "KeyA", down: true });
    held.note({ kind: "mouse_button", button: "left", down: true });
    held.note({ kind: "key", code: "KeyA", down: false });
    held.note({ kind: "mouse_button", button: "right", down: true });
    held.note({ kind: "pointer_move", x: 0.1, y: 0.2 });
    expect(held.releaseAll()).toEqual([
      { kind: "key", code: "ShiftLeft", down: false },
      { kind: "mouse_button", button: "left", down: false },
      { kind: "mouse_button", button: "right", down: false },
    ]);
    expect(held.releaseAll()).toEqual([]);
  });

  it("sends the press of a modifier again once it was held quietly, and only of a modifier", () => {
    const held = new HeldInput();
    held.note({ kind: "key", code: "ShiftLeft", down: true }, 0);
    held.note({ kind: "key", code: "KeyA", down: true }, 0);
    held.note({ kind: "key", code: "ControlRight", down: true }, 300);
    held.note({ kind: "key", code: "AltLeft", down: true }, 0);
    held.note({ kind: "key", code: "AltLeft", down: false }, 100);
    expect(held.quietModifierPresses(499)).toEqual([]);
    expect(held.quietModifierPresses(500)).toEqual([{ kind: "key", code: "ShiftLeft", down: true }]);

    held.note({ kind: "key", code: "ShiftLeft", down: true }, 500);
    expect(held.quietModifierPresses(800)).toEqual([{ kind: "key", code: "ControlRight", down: true }]);
    expect(held.quietModifierPresses(1000)).toEqual([
      { kind: "key", code: "ShiftLeft", down: true },
      { kind: "key", code: "ControlRight", down: true },
    ]);
  });

  it.each([
    [0, 3, { kind: "wheel", delta_x: 0, delta_y: -120 }],
    [-2, -50, { kind: "wheel", delta_x: -120, delta_y: 120 }],
  ])("wheel %i, %i", (dx, dy, event) => {
    expect(wheelEvent(dx, dy)).toEqual(event);
  });
});

describe("the outgoing-request poll", () => {
  it.each([
    [undefined, { kind: "none" }],
    [{ request_id: "r", status: "pending" }, { kind: "none" }],
    [{ request_id: "r", status: "approved", session_id: "s-1" }, { kind: "approved", sessionId: "s-1" }],
    [{ request_id: "r", status: "approved", session_id: null }, { kind: "none" }],
    [{ request_id: "r", status: "declined" }, { kind: "closed", message: "Connection request declined." }],
    [{ request_id: "r", status: "expired" }, { kind: "closed", message: "Connection request expired." }],
  ])("%j", (entry, outcome) => {
    expect(readRequestProgress(entry)).toEqual(outcome);
  });
});

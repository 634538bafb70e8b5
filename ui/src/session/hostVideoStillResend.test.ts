import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../core/bridge";
import { HostVideo } from "./hostVideo";
import { stubVideoTrack } from "./videoTrack.fixtures";

vi.mock("../core/bridge", () => ({ invoke: vi.fn() }));

// A still screen sends no new frames, so a peer that joined or lost a frame since would show
// nothing (or a broken picture) until the screen changes: the shown picture goes out again.
describe("HostVideo on a still screen", () => {
  let written: unknown[];
  let picture: number;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date", "performance"] });
    written = [];
    picture = 1;
    vi.mocked(invoke).mockReset();
    // As the back end: every poll finds the current picture, without its data when the poll
    // says it shows it already.
    vi.mocked(invoke).mockImplementation(async (_command, args) => {
      const shown = (args as { shownPicture?: number }).shownPicture;
      const dataUrl = shown === picture ? "" : "data:image/jpeg;base64,AAAA";
      return { capturedAtMs: Date.now(), width: 4, height: 2, picture, dataUrl };
    });
    stubVideoTrack((bitmap) => written.push(bitmap));
    vi.stubGlobal("createImageBitmap", async () => ({ close: vi.fn() }));
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("sends the shown picture again once a second, counted from its last sending", async () => {
    const video = new HostVideo({ firstFrame: vi.fn(), frameFailed: vi.fn(), paused: () => false });
    // Milliseconds since the start; the first poll comes 67 ms in and sends the first picture.
    const started = performance.now();
    const at = (ms: number) => vi.advanceTimersByTimeAsync(started + ms - performance.now());
    video.start();

    await at(1000);
    expect(written).toHaveLength(1);
    const still = written[0];
    await at(1250);
    expect(written).toEqual([still, still]);
    await at(2000);
    expect(written).toHaveLength(2);
    await at(2400);
    expect(written).toEqual([still, still, still]);

    // A new picture is sent at once, and its own second counts from then.
    picture = 2;
    await at(2550);
    expect(written).toHaveLength(4);
    const changed = written[3];
    expect(changed).not.toBe(still);
    await at(3400);
    expect(written).toHaveLength(4);
    await at(3800);
    expect(written).toEqual([still, still, still, changed, changed]);
    video.stop();
  });
});

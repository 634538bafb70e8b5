import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../core/bridge";
import { HostVideo, nextPollDelay } from "./hostVideo";

vi.mock("../core/bridge", () => ({ invoke: vi.fn() }));

describe("nextPollDelay", () => {
  const polledAt = 1_000_000;
  // The next capture is due 66.67 ms after the last; the poll aims 4 ms after it, counted from
  // the start of the last poll, or 16 ms when the last frame repeated the picture (a change in
  // the next capture is queued only once encoded).
  it.each([
    ["no frame fetched: one poll period", null, false, polledAt, 67],
    ["frame captured as the poll began: just after the next capture", polledAt, false, polledAt, 70.67],
    ["frame 30 ms old: sooner", polledAt - 30, false, polledAt, 40.67],
    ["frame 60 ms old: at most half a period sooner", polledAt - 60, false, polledAt, 33.5],
    ["frame from the future (clock step): at most half a period later", polledAt + 200, false, polledAt, 100.5],
    ["the fetch took 20 ms of the period: the rest", polledAt, false, polledAt + 20, 50.67],
    ["the fetch took longer than the period: at once", polledAt, false, polledAt + 90, 0],
    ["repeated picture captured as the poll began: an encoding later", polledAt, true, polledAt, 82.67],
    ["repeated picture 30 ms old: sooner, an encoding later", polledAt - 30, true, polledAt, 52.67],
  ])("%s", (_name, capturedAtMs, repeated, now, delay) => {
    const fetched = capturedAtMs === null ? null : { capturedAtMs, repeated };
    expect(nextPollDelay(fetched, polledAt, now)).toBeCloseTo(delay, 1);
  });
});

// A decode the test finishes or fails when it chooses.
interface PendingDecode {
  bytes: number;
  bitmap: { close: ReturnType<typeof vi.fn> };
  finish(): void;
  fail(): void;
}

describe("HostVideo", () => {
  let decodes: PendingDecode[];
  let sent: unknown[];
  let frames: { capturedAtMs: number; width: number; height: number; picture: number; dataUrl: string }[];
  let events: { firstFrame: ReturnType<typeof vi.fn>; frameFailed: ReturnType<typeof vi.fn>; paused: () => boolean };

  // One picture number per picture, as the back end numbers them.
  let pictures: Map<string, number>;
  const frame = (text: string, width = 4) => {
    const key = `${text} ${width}`;
    if (!pictures.has(key)) pictures.set(key, pictures.size + 1);
    return { capturedAtMs: Date.now(), width, height: 2, picture: pictures.get(key)!, dataUrl: `data:image/jpeg;base64,${btoa(text)}` };
  };
  const settle = () => vi.advanceTimersByTimeAsync(0);
  const nextPoll = () => vi.advanceTimersToNextTimerAsync();

  beforeEach(() => {
    vi.useFakeTimers();
    decodes = [];
    sent = [];
    frames = [];
    pictures = new Map();
    events = { firstFrame: vi.fn(), frameFailed: vi.fn(), paused: () => false };
    vi.mocked(invoke).mockReset();
    // As the back end: a frame of the picture the poll says it shows comes without its data.
    vi.mocked(invoke).mockImplementation(async (_command, args) => {
      const next = frames.shift() ?? null;
      return next && (args as { shownPicture?: number }).shownPicture === next.picture ? { ...next, dataUrl: "" } : next;
    });
    // The track hands each written frame's picture to `sent`.
    vi.stubGlobal("VideoFrame", class {
      constructor(readonly bitmap: unknown) {}
    });
    vi.stubGlobal("MediaStreamTrackGenerator", class {
      enabled = true;
      writable = { getWriter: () => ({ write: async (frame: { bitmap: unknown }) => void sent.push(frame.bitmap) }) };
      stop() {}
    });
    vi.stubGlobal("MediaStream", class {
      constructor(readonly tracks: unknown[]) {}
      getVideoTracks() { return this.tracks; }
      getTracks() { return this.tracks; }
    });
    vi.stubGlobal("createImageBitmap", (blob: Blob) =>
      new Promise((resolve, reject) => {
        const bitmap = { close: vi.fn() };
        decodes.push({ bytes: blob.size, bitmap, finish: () => resolve(bitmap), fail: () => reject(new Error("bad jpeg")) });
      }),
    );
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("fetches the next frame while the last one decodes, and never sends an older frame after a newer one", async () => {
    const video = new HostVideo(events);
    video.start();
    frames.push(frame("first"), frame("second"));
    await nextPoll();
    expect(decodes).toHaveLength(1);
    await nextPoll();
    expect(invoke).toHaveBeenCalledTimes(2);
    expect(decodes).toHaveLength(2);
    expect(decodes[1].bytes).toBe("second".length);

    decodes[1].finish();
    await settle();
    decodes[0].finish();
    await settle();
    expect(sent).toEqual([decodes[1].bitmap]);
    expect(decodes[0].bitmap.close).toHaveBeenCalled();
    expect(events.firstFrame).toHaveBeenCalledTimes(1);
    video.stop();
  });

  it("decodes a picture once while it stays the same, and again after a failed decode or a new size", async () => {
    const video = new HostVideo(events);
    video.start();
    frames.push(frame("same"), frame("same"), frame("same", 8), frame("broken"), frame("broken"));
    await nextPoll();
    decodes[0].finish();
    await nextPoll();
    expect(decodes).toHaveLength(1);  // the same picture: nothing to decode
    expect(invoke).toHaveBeenLastCalledWith("desktop_capture_frame", { shownPicture: 1 });

    await nextPoll();
    expect(decodes).toHaveLength(2);  // same bytes, another size
    decodes[1].finish();
    await nextPoll();
    decodes[2].fail();
    await settle();
    expect(events.frameFailed).toHaveBeenCalledTimes(1);
    await nextPoll();
    expect(decodes).toHaveLength(4);  // the failed picture is tried again
    expect(sent).toEqual([decodes[0].bitmap, decodes[1].bitmap]);
    video.stop();
  });

  it("sends nothing that finishes decoding after the stop, and releases it", async () => {
    const video = new HostVideo(events);
    video.start();
    frames.push(frame("late"));
    await nextPoll();
    video.stop();
    decodes[0].finish();
    await settle();
    expect(sent).toEqual([]);
    expect(decodes[0].bitmap.close).toHaveBeenCalled();
  });
});

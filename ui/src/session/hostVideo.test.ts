import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke } from "../core/bridge";
import { HostVideo, nextPollDelay } from "./hostVideo";
import { stubVideoTrack } from "./videoTrack.fixtures";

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

// Each poll's frame as a picture's name ("same@8": the same bytes at another size), or null
// when no frame was queued. A picture named "broken…" fails to decode, one named "unframed…"
// throws as its video frame is made, and one named "untold…" makes the first-frame callback throw.
type PolledFrame = string | null;
const FAILING_PICTURE = /^(broken|unframed|untold)/;

describe("HostVideo with a decoder slower than the poll", () => {
  // About two and a half poll periods.
  const DECODE_MS = 170;
  let script: PolledFrame[];
  let decoded: string[];
  let decodesInFlight: number;
  let mostDecodesInFlight: number;
  let sent: string[];
  let bitmaps: { picture: string; close: ReturnType<typeof vi.fn> }[];
  let events: { firstFrame: ReturnType<typeof vi.fn>; frameFailed: ReturnType<typeof vi.fn>; paused: () => boolean };

  beforeEach(() => {
    vi.useFakeTimers();
    script = [];
    decoded = [];
    decodesInFlight = 0;
    mostDecodesInFlight = 0;
    sent = [];
    bitmaps = [];
    events = {
      firstFrame: vi.fn(() => {
        if (sent[sent.length - 1]?.startsWith("untold")) throw new Error("listener failed");
      }),
      frameFailed: vi.fn(),
      paused: () => false,
    };
    // As the back end: one picture number per picture, captured as the poll asks; a frame of the
    // picture the poll says it shows comes without its data.
    const pictures = new Map<string, number>();
    vi.mocked(invoke).mockReset();
    vi.mocked(invoke).mockImplementation(async (_command, args) => {
      const name = script.shift() ?? null;
      if (name === null) return null;
      const width = name.split("@")[1] ?? "4";
      if (!pictures.has(name)) pictures.set(name, pictures.size + 1);
      const picture = pictures.get(name)!;
      const shown = (args as { shownPicture?: number }).shownPicture === picture;
      return { capturedAtMs: Date.now(), width: Number(width), height: 2, picture, dataUrl: shown ? "" : `data:image/jpeg;base64,${btoa(name)}` };
    });
    // The decoder reads the picture's name from its bytes.
    vi.stubGlobal("Blob", class {
      constructor(readonly parts: Uint8Array[]) {}
    });
    vi.stubGlobal("createImageBitmap", (blob: { parts: Uint8Array[] }) => {
      const picture = new TextDecoder().decode(blob.parts[0]);
      decoded.push(picture);
      mostDecodesInFlight = Math.max(mostDecodesInFlight, ++decodesInFlight);
      return new Promise((resolve, reject) =>
        setTimeout(() => {
          decodesInFlight -= 1;
          if (picture.startsWith("broken")) return reject(new Error("bad jpeg"));
          const bitmap = { picture, close: vi.fn() };
          bitmaps.push(bitmap);
          resolve(bitmap);
        }, DECODE_MS),
      );
    });
    // The track hands each written frame's picture to `sent`.
    stubVideoTrack((bitmap: { picture: string }) => sent.push(bitmap.picture));
    const VideoFrameStub = globalThis.VideoFrame as unknown as new (bitmap: { picture: string }) => object;
    vi.stubGlobal("VideoFrame", class extends VideoFrameStub {
      constructor(bitmap: { picture: string }) {
        if (bitmap.picture.startsWith("unframed")) throw new Error("no video frame");
        super(bitmap);
      }
    });
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  // Polls come about 70 ms apart; a decode takes 170 ms.
  it.each<[string, PolledFrame[], string[], string[]]>([
    ["changes faster than the decode: the newest waits, the ones between are dropped undecoded",
      ["a", "b", "c", "d", "e", "f"], ["a", "c", "e", "f"], ["a", "c", "e", "f"]],
    ["one change during a decode: it waits and is shown after it",
      ["a", "b", null, null, null], ["a", "b"], ["a", "b"]],
    ["the picture unchanged during and after its decode: decoded once",
      ["a", "a", "a", "a", "a"], ["a"], ["a"]],
    ["the waiting picture fetched again: it still waits, once",
      ["a", "b", "b", "b"], ["a", "b"], ["a", "b"]],
    ["the same bytes at another size: another picture",
      ["a", "a@8"], ["a", "a@8"], ["a", "a@8"]],
    ["a failed decode: the frame waiting behind it is decoded next",
      ["broken", "b", "c"], ["broken", "c"], ["c"]],
    ["a failed decode of the last picture: the picture fetched again is tried again",
      ["broken", null, null, "broken"], ["broken", "broken"], []],
    ["a video frame that cannot be made: its bitmap is released, later pictures go out",
      ["unframed", null, null, "b", null, null, "c"], ["unframed", "b", "c"], ["b", "c"]],
    ["a first-frame callback that throws: later pictures go out",
      ["untold", null, null, "b"], ["untold", "b"], ["untold", "b"]],
  ])("%s", async (_name, polled, expectedDecoded, expectedSent) => {
    const video = new HostVideo(events);
    video.start();
    script.push(...polled);
    await vi.advanceTimersByTimeAsync(polled.length * 70 + 4 * DECODE_MS);
    expect(script).toEqual([]);
    expect(mostDecodesInFlight).toBe(1);
    expect(decoded).toEqual(expectedDecoded);
    expect(sent).toEqual(expectedSent);
    expect(events.frameFailed).toHaveBeenCalledTimes(decoded.filter((picture) => FAILING_PICTURE.test(picture)).length);
    expect(events.firstFrame).toHaveBeenCalledTimes(sent.length > 0 ? 1 : 0);
    // Every picture but the one on the track is released.
    expect(bitmaps.filter((bitmap) => bitmap.close.mock.calls.length === 0).map((bitmap) => bitmap.picture)).toEqual(sent.slice(-1));
    video.stop();
  });

  it("after the stop, sends nothing that finishes decoding, releases it and decodes nothing waiting", async () => {
    const video = new HostVideo(events);
    video.start();
    script.push("late", "waiting");
    await vi.advanceTimersByTimeAsync(2 * 70);
    expect(decoded).toEqual(["late"]);
    video.stop();
    await vi.advanceTimersByTimeAsync(4 * DECODE_MS);
    expect(decoded).toEqual(["late"]);
    expect(sent).toEqual([]);
    expect(bitmaps[0].close).toHaveBeenCalled();
  });
});

// Test stand-ins for the generated video track: each frame written to it hands its bitmap to
// `onWrite`.
import { vi } from "vitest";

export function stubVideoTrack<Bitmap>(onWrite: (bitmap: Bitmap) => void) {
  vi.stubGlobal("VideoFrame", class {
    constructor(readonly bitmap: Bitmap) {}
  });
  vi.stubGlobal("MediaStreamTrackGenerator", class {
    enabled = true;
    writable = { getWriter: () => ({ write: async (frame: { bitmap: Bitmap }) => void onWrite(frame.bitmap) }) };
    stop() {}
  });
  vi.stubGlobal("MediaStream", class {
    constructor(readonly tracks: unknown[]) {}
    getVideoTracks() { return this.tracks; }
    getTracks() { return this.tracks; }
  });
}

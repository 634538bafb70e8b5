// The host's screen as a video track: the back end captures JPEG frames, the page decodes the
// newest one and writes it into a generated video track. (A canvas's captured stream, the
// obvious way, converted every picture on the page's main thread: 37 ms a 1280x800 frame.)
import { invoke } from "../core/bridge";
import { base64Bytes } from "./base64Bytes";

export const CAPTURE_FPS = 15;
const FRAME_POLL_MS = 67;
// How long after a frame's capture time the poll aims to ask: the frame is queued by then. A
// capture that repeated the picture was queued without encoding; a changed picture in the next
// capture comes later by its JPEG encoding (up to about 11 ms for 1920x1080).
const PICKUP_AFTER_CAPTURE_MS = 4;
const ENCODING_ALLOWANCE_MS = 12;
// While the picture stays the same it is sent again this often, so that a peer that joined
// or lost a frame since gets a picture to decode.
const STILL_RESEND_MS = 1000;

interface CaptureFrame {
  capturedAtMs: number;
  width: number;
  height: number;
  // the same for every capture of one picture
  picture: number;
  // empty when the poll said it shows this picture already
  dataUrl: string;
}

export interface HostVideoEvents {
  firstFrame(width: number, height: number): void;
  frameFailed(): void;
  // screen sharing is paused: frames are not fetched
  paused(): boolean;
}

export function startCapture(sessionId: string, monitorId: string): Promise<unknown> {
  return invoke("desktop_capture_start", { sessionId, monitorId, targetFps: CAPTURE_FPS });
}

// The web engine's track made from frames the page writes; the DOM types do not know it.
declare class MediaStreamTrackGenerator extends MediaStreamTrack {
  constructor(init: { kind: "video" });
  readonly writable: WritableStream<VideoFrame>;
}

const JPEG_DATA_URL_PREFIX = "data:image/jpeg;base64,";

// Decodes to a bitmap released once the next one is sent: an image element per data URL would
// keep every decoded frame in the engine's image cache, hundreds of megabytes within a minute.
function decode(dataUrl: string): Promise<ImageBitmap> {
  if (!dataUrl.startsWith(JPEG_DATA_URL_PREFIX)) return Promise.reject(new Error("frame_decode_failed"));
  try {
    return createImageBitmap(new Blob([base64Bytes(dataUrl, JPEG_DATA_URL_PREFIX.length)], { type: "image/jpeg" }));
  } catch {
    return Promise.reject(new Error("frame_decode_failed"));
  }
}

// The last frame a poll fetched: its capture time, and whether it repeated the picture shown.
export interface FetchedFrame {
  capturedAtMs: number;
  repeated: boolean;
}

// The wait before the next poll, counted from the start of the last one: one poll period,
// moved by at most half a period so that the poll comes soon after the next capture (a frame is
// captured every 1000 / CAPTURE_FPS ms) instead of drifting anywhere up to a whole period
// behind it. A fetch that took longer than that is followed by the next poll at once.
export function nextPollDelay(fetched: FetchedFrame | null, polledAtMs: number, nowMs: number): number {
  let period = FRAME_POLL_MS;
  if (fetched !== null) {
    const pickUpAfter = PICKUP_AFTER_CAPTURE_MS + (fetched.repeated ? ENCODING_ALLOWANCE_MS : 0);
    const nextPickUp = fetched.capturedAtMs + 1000 / CAPTURE_FPS + pickUpAfter;
    period += Math.max(-FRAME_POLL_MS / 2, Math.min(FRAME_POLL_MS / 2, nextPickUp - polledAtMs - FRAME_POLL_MS));
  }
  return Math.max(0, period - (nowMs - polledAtMs));
}

export class HostVideo {
  private timer: ReturnType<typeof setTimeout> | null = null;
  // The picture last taken to be decoded and sent. Each poll names it, so that the back end
  // sends an unchanged picture without its data; it is neither decoded nor sent again, and
  // the encoder gets nothing new to encode.
  private shownPicture: number | null = null;
  // The next frame is fetched while the last one decodes, but one decode at a time: a changed
  // frame fetched meanwhile waits, and a newer one replaces it undecoded. A decoder slower than
  // the poll then drops pictures instead of holding a growing backlog of JPEGs.
  private decoding = false;
  private waiting: CaptureFrame | null = null;
  private sent: { bitmap: ImageBitmap; atMs: number } | null = null;
  private writer: WritableStreamDefaultWriter<VideoFrame> | null = null;
  private stream: MediaStream | null = null;

  constructor(private readonly events: HostVideoEvents) {}

  // Starts sending frames and answers the video track.
  start(): { track: MediaStreamTrack; stream: MediaStream } {
    if (typeof MediaStreamTrackGenerator === "undefined") throw new Error("video_source_unavailable");
    const track = new MediaStreamTrackGenerator({ kind: "video" });
    // Screen content: under load the encoder keeps the size and lowers the frame rate, so text
    // stays readable (without it, a changing 1280x800 screen went out at 480x300).
    track.contentHint = "detail";
    this.writer = track.writable.getWriter();
    this.stream = new MediaStream([track]);
    // One fetch at a time: the next poll is scheduled only once this one's fetch has finished;
    // the frame's decode and sending go on meanwhile.
    const poll = async () => {
      const polledAtMs = Date.now();
      const fetched = await this.fetchNextFrame();
      if (this.timer !== null) this.timer = setTimeout(poll, nextPollDelay(fetched, polledAtMs, Date.now()));
    };
    this.timer = setTimeout(poll, FRAME_POLL_MS);
    return { track, stream: this.stream };
  }

  setEnabled(enabled: boolean): void {
    for (const track of this.stream?.getVideoTracks() ?? []) track.enabled = enabled;
  }

  stop(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.waiting = null;
    this.sent?.bitmap.close();
    this.sent = null;
    for (const track of this.stream?.getTracks() ?? []) track.stop();
  }

  // Fetches a frame and starts its decode and sending; answers what was fetched, if anything.
  private async fetchNextFrame(): Promise<FetchedFrame | null> {
    if (this.events.paused()) return null;
    let frame: CaptureFrame | null;
    try {
      frame = await invoke<CaptureFrame | null>("desktop_capture_frame", this.shownPicture === null ? {} : { shownPicture: this.shownPicture });
    } catch {
      this.events.frameFailed();
      return null;
    }
    if (!frame || this.timer === null) return null;
    if (frame.picture === this.shownPicture) {
      if (this.sent && performance.now() - this.sent.atMs >= STILL_RESEND_MS) this.send(this.sent.bitmap);
      return { capturedAtMs: frame.capturedAtMs, repeated: true };
    }
    this.shownPicture = frame.picture;
    if (this.decoding) this.waiting = frame;
    else void this.decodeAndSendInTurn(frame);
    return { capturedAtMs: frame.capturedAtMs, repeated: false };
  }

  // Decodes the frame, then whichever frame waits by then, until none waits.
  private async decodeAndSendInTurn(frame: CaptureFrame): Promise<void> {
    this.decoding = true;
    try {
      for (let next: CaptureFrame | null = frame; next !== null; next = this.waiting) {
        this.waiting = null;
        await this.decodeAndSend(next);
      }
    } finally {
      // Whatever went wrong, the next changed frame is decoded instead of waiting for good.
      this.decoding = false;
    }
  }

  private async decodeAndSend(frame: CaptureFrame): Promise<void> {
    let bitmap: ImageBitmap;
    try {
      bitmap = await decode(frame.dataUrl);
    } catch {
      // The same picture fetched again is tried again.
      if (this.shownPicture === frame.picture) this.shownPicture = null;
      this.events.frameFailed();
      return;
    }
    if (this.timer === null) {
      bitmap.close();
      return;
    }
    const first = this.sent === null;
    if (!this.send(bitmap) || !first) return;
    try {
      this.events.firstFrame(frame.width, frame.height);
    } catch {
      this.events.frameFailed();
    }
  }

  // Answers whether the bitmap went out; one that did not is reported, and released unless it
  // is the one already on the track.
  private send(bitmap: ImageBitmap): boolean {
    try {
      // The track closes each frame once its sinks have it; a write after the stop fails unseen.
      this.writer?.write(new VideoFrame(bitmap, { timestamp: Math.round(performance.now() * 1000) })).catch(() => undefined);
    } catch {
      if (this.sent?.bitmap !== bitmap) bitmap.close();
      this.events.frameFailed();
      return false;
    }
    if (this.sent && this.sent.bitmap !== bitmap) this.sent.bitmap.close();
    this.sent = { bitmap, atMs: performance.now() };
    return true;
  }
}

// The host's screen as a video track: the back end captures JPEG frames, the page draws the
// newest one onto a canvas and the canvas is streamed.
import { invoke } from "../core/bridge";

export const CAPTURE_FPS = 15;
const FRAME_POLL_MS = 67;
// How long after a frame's capture time the poll aims to ask: the frame is queued by then.
const PICKUP_AFTER_CAPTURE_MS = 4;
// While the picture stays the same it is drawn again this often, so that a peer that joined
// or lost a frame since gets a picture to decode.
const STILL_REDRAW_MS = 1000;

interface CaptureFrame {
  capturedAtMs: number;
  width: number;
  height: number;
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

const JPEG_DATA_URL_PREFIX = "data:image/jpeg;base64,";

// Decodes to a bitmap released once the next one is drawn: an image element per data URL would
// keep every decoded frame in the engine's image cache, hundreds of megabytes within a minute.
function decode(dataUrl: string): Promise<ImageBitmap> {
  if (!dataUrl.startsWith(JPEG_DATA_URL_PREFIX)) return Promise.reject(new Error("frame_decode_failed"));
  const text = atob(dataUrl.slice(JPEG_DATA_URL_PREFIX.length));
  const bytes = new Uint8Array(text.length);
  for (let index = 0; index < text.length; index += 1) bytes[index] = text.charCodeAt(index);
  return createImageBitmap(new Blob([bytes], { type: "image/jpeg" }));
}

// The wait before the next poll: one poll period, moved by at most half a period so that the
// poll comes soon after the next capture (a frame is captured every 1000 / CAPTURE_FPS ms)
// instead of drifting anywhere up to a whole period behind it.
export function nextPollDelay(capturedAtMs: number | null, nowMs: number): number {
  if (capturedAtMs === null) return FRAME_POLL_MS;
  const nextPickUp = capturedAtMs + 1000 / CAPTURE_FPS + PICKUP_AFTER_CAPTURE_MS;
  const shift = Math.max(-FRAME_POLL_MS / 2, Math.min(FRAME_POLL_MS / 2, nextPickUp - nowMs - FRAME_POLL_MS));
  return FRAME_POLL_MS + shift;
}

export class HostVideo {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private drewFirstFrame = false;
  // The picture on the canvas: a frame with the same data URL and size is neither decoded nor
  // drawn, so an unchanged screen gives the canvas stream nothing new to encode and send.
  private drawnDataUrl: string | null = null;
  private drawn: { bitmap: ImageBitmap; atMs: number } | null = null;
  private stream: MediaStream | null = null;

  constructor(private readonly events: HostVideoEvents) {}

  // Starts drawing and answers the canvas's video track.
  start(): { track: MediaStreamTrack; stream: MediaStream } {
    const canvas = document.createElement("canvas");
    const context = canvas.getContext("2d", { alpha: false });
    if (!context) throw new Error("canvas_unavailable");
    // One fetch at a time: the next poll is scheduled only once this one has finished.
    const poll = async () => {
      const capturedAtMs = await this.drawNextFrame(canvas, context);
      if (this.timer !== null) this.timer = setTimeout(poll, nextPollDelay(capturedAtMs, Date.now()));
    };
    this.timer = setTimeout(poll, FRAME_POLL_MS);
    this.stream = canvas.captureStream(CAPTURE_FPS);
    const track = this.stream.getVideoTracks()[0];
    if (!track) throw new Error("video_source_unavailable");
    return { track, stream: this.stream };
  }

  setEnabled(enabled: boolean): void {
    for (const track of this.stream?.getVideoTracks() ?? []) track.enabled = enabled;
  }

  stop(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.drawn?.bitmap.close();
    this.drawn = null;
    for (const track of this.stream?.getTracks() ?? []) track.stop();
  }

  // Answers the capture time of the frame fetched, if one was.
  private async drawNextFrame(canvas: HTMLCanvasElement, context: CanvasRenderingContext2D): Promise<number | null> {
    if (this.events.paused()) return null;
    try {
      const frame = await invoke<CaptureFrame | null>("desktop_capture_frame");
      if (!frame || this.timer === null) return null;
      const samePicture =
        frame.dataUrl === this.drawnDataUrl && canvas.width === frame.width && canvas.height === frame.height;
      if (samePicture) {
        if (this.drawn && performance.now() - this.drawn.atMs >= STILL_REDRAW_MS) this.draw(context, this.drawn.bitmap);
        return frame.capturedAtMs;
      }
      if (canvas.width !== frame.width || canvas.height !== frame.height) {
        canvas.width = frame.width;
        canvas.height = frame.height;
      }
      const bitmap = await decode(frame.dataUrl);
      if (this.timer === null) {
        bitmap.close();
        return null;
      }
      this.draw(context, bitmap);
      this.drawnDataUrl = frame.dataUrl;
      if (!this.drewFirstFrame) {
        this.drewFirstFrame = true;
        this.events.firstFrame(frame.width, frame.height);
      }
      return frame.capturedAtMs;
    } catch {
      this.events.frameFailed();
      return null;
    }
  }

  private draw(context: CanvasRenderingContext2D, bitmap: ImageBitmap): void {
    context.drawImage(bitmap, 0, 0, context.canvas.width, context.canvas.height);
    if (this.drawn && this.drawn.bitmap !== bitmap) this.drawn.bitmap.close();
    this.drawn = { bitmap, atMs: performance.now() };
  }
}

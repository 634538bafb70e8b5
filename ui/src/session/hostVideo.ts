// The host's screen as a video track: the back end captures JPEG frames, the page draws the
// newest one onto a canvas and the canvas is streamed.
import { invoke } from "../core/bridge";

export const CAPTURE_FPS = 15;
const FRAME_POLL_MS = 67;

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

// Decodes to a bitmap released right after drawing: an image element per data URL would keep
// every decoded frame in the engine's image cache, hundreds of megabytes within a minute.
function decode(dataUrl: string): Promise<ImageBitmap> {
  if (!dataUrl.startsWith(JPEG_DATA_URL_PREFIX)) return Promise.reject(new Error("frame_decode_failed"));
  const text = atob(dataUrl.slice(JPEG_DATA_URL_PREFIX.length));
  const bytes = new Uint8Array(text.length);
  for (let index = 0; index < text.length; index += 1) bytes[index] = text.charCodeAt(index);
  return createImageBitmap(new Blob([bytes], { type: "image/jpeg" }));
}

export class HostVideo {
  private timer: ReturnType<typeof setInterval> | null = null;
  private fetching = false;
  private drewFirstFrame = false;
  private stream: MediaStream | null = null;

  constructor(private readonly events: HostVideoEvents) {}

  // Starts drawing and answers the canvas's video track.
  start(): { track: MediaStreamTrack; stream: MediaStream } {
    const canvas = document.createElement("canvas");
    const context = canvas.getContext("2d", { alpha: false });
    if (!context) throw new Error("canvas_unavailable");
    this.timer = setInterval(() => void this.drawNextFrame(canvas, context), FRAME_POLL_MS);
    this.stream = canvas.captureStream(CAPTURE_FPS);
    const track = this.stream.getVideoTracks()[0];
    if (!track) throw new Error("video_source_unavailable");
    return { track, stream: this.stream };
  }

  setEnabled(enabled: boolean): void {
    for (const track of this.stream?.getVideoTracks() ?? []) track.enabled = enabled;
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    for (const track of this.stream?.getTracks() ?? []) track.stop();
  }

  private async drawNextFrame(canvas: HTMLCanvasElement, context: CanvasRenderingContext2D): Promise<void> {
    if (this.fetching || this.events.paused()) return;
    this.fetching = true;
    try {
      const frame = await invoke<CaptureFrame | null>("desktop_capture_frame");
      if (!frame || this.timer === null) return;
      if (canvas.width !== frame.width || canvas.height !== frame.height) {
        canvas.width = frame.width;
        canvas.height = frame.height;
      }
      const bitmap = await decode(frame.dataUrl);
      context.drawImage(bitmap, 0, 0, canvas.width, canvas.height);
      bitmap.close();
      if (!this.drewFirstFrame) {
        this.drewFirstFrame = true;
        this.events.firstFrame(frame.width, frame.height);
      }
    } catch {
      this.events.frameFailed();
    } finally {
      this.fetching = false;
    }
  }
}

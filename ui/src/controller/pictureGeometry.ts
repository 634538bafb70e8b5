// Where the host's picture sits on the stage, and which point of it the pointer is over.

export type PictureLayout = "fit" | "fill" | "actual";

export const ZOOM_MIN = 25;
export const ZOOM_MAX = 300;
export const ZOOM_BUTTON_STEP = 25;
const WHEEL_ZOOM_STEPS = [25, 50, 75, 100, 125, 150, 200, 250, 300];

export interface StageGeometry {
  stageWidth: number;
  stageHeight: number;
  videoWidth: number;
  videoHeight: number;
  layout: PictureLayout;
  zoom: number;
  scrollLeft: number;
  scrollTop: number;
}

// The pointer as fractions of the picture, or null when it is outside the picture.
export function mapPointerToVideo(geometry: StageGeometry, pointerX: number, pointerY: number): { x: number; y: number } | null {
  const { stageWidth, stageHeight, videoWidth, videoHeight, layout, zoom } = geometry;
  if (!stageWidth || !stageHeight || !videoWidth || !videoHeight) return null;
  const ratios = [stageWidth / videoWidth, stageHeight / videoHeight];
  const base = layout === "actual" ? 1 : layout === "fill" ? Math.max(...ratios) : Math.min(...ratios);
  const scale = (base * zoom) / 100;
  const shownWidth = videoWidth * scale;
  const shownHeight = videoHeight * scale;
  const left = layout === "actual" ? -geometry.scrollLeft : (stageWidth - shownWidth) / 2;
  const top = layout === "actual" ? -geometry.scrollTop : (stageHeight - shownHeight) / 2;
  const x = (pointerX - left) / shownWidth;
  const y = (pointerY - top) / shownHeight;
  return x < 0 || x > 1 || y < 0 || y > 1 ? null : { x, y };
}

export function stepZoom(zoom: number, direction: 1 | -1): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom + direction * ZOOM_BUTTON_STEP));
}

// Ctrl + wheel: up (a negative vertical delta) takes the next step above, down the one below.
export function nextZoomStep(zoom: number, deltaY: number): number {
  if (deltaY < 0) return WHEEL_ZOOM_STEPS.find((step) => step > zoom) ?? ZOOM_MAX;
  return [...WHEEL_ZOOM_STEPS].reverse().find((step) => step < zoom) ?? ZOOM_MIN;
}

// Where the front end's own windows go on the primary monitor (logical pixels).
import type { LogicalArea } from "./windowCommands";

export type IndicatorMode = "minimal" | "bar" | "controls";

export const indicatorSizes: Record<IndicatorMode, { width: number; height: number }> = {
  minimal: { width: 34, height: 34 },
  bar: { width: 320, height: 44 },
  controls: { width: 340, height: 318 },
};

export const OVERLAY_SIZE = { width: 660, height: 58 };

export function controllerWindowSize(area: LogicalArea | null): { width: number; height: number } {
  if (!area) return { width: 1280, height: 760 };
  return { width: Math.max(900, area.width - 72), height: Math.max(640, area.height - 72) };
}

export function overlayPosition(area: LogicalArea): { x: number; y: number } {
  return { x: area.x + Math.max(16, Math.round((area.width - OVERLAY_SIZE.width) / 2)), y: area.y + 28 };
}

export function indicatorPosition(area: LogicalArea, mode: IndicatorMode): { x: number; y: number } {
  return { x: area.x + 14, y: area.y + area.height - indicatorSizes[mode].height - 54 };
}

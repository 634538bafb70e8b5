// The shell's window operations, by label. Sizes and positions are logical pixels except where
// a name says physical.
import { invoke } from "./bridge";

export interface WindowOptions {
  label: string;
  title: string;
  width: number;
  height: number;
  center?: boolean;
  decorations?: boolean;
  resizable?: boolean;
  maximizable?: boolean;
  minimizable?: boolean;
  alwaysOnTop?: boolean;
  skipTaskbar?: boolean;
  visible?: boolean;
  focus?: boolean;
}

export interface PhysicalMonitor {
  position: { x: number; y: number };
  size: { width: number; height: number };
  scaleFactor?: number | null;
}

export interface LogicalArea {
  x: number;
  y: number;
  width: number;
  height: number;
}

const onWindow = (command: string) => (label: string) => invoke<null>(`plugin:window|${command}`, { label });

export const windowCommands = {
  allLabels: () => invoke<string[]>("plugin:window|get_all_windows"),
  create: (options: WindowOptions) => invoke<null>("plugin:webview|create_webview_window", { options }),
  show: onWindow("show"),
  hide: onWindow("hide"),
  close: onWindow("close"),
  focus: onWindow("set_focus"),
  center: onWindow("center"),
  minimize: onWindow("minimize"),
  unminimize: onWindow("unminimize"),
  isMinimized: (label: string) => invoke<boolean>("plugin:window|is_minimized", { label }),
  setSize: (label: string, width: number, height: number) => invoke<null>("plugin:window|set_size", { label, width, height }),
  setPosition: (label: string, x: number, y: number) => invoke<null>("plugin:window|set_position", { label, x, y }),
  setAlwaysOnTop: (label: string, alwaysOnTop: boolean) =>
    invoke<null>("plugin:window|set_always_on_top", { label, alwaysOnTop }),
  physicalInnerSize: (label: string) => invoke<{ width: number; height: number }>("plugin:window|inner_size", { label }),
  scaleFactor: (label: string) => invoke<number>("plugin:window|scale_factor", { label }),
  primaryMonitor: () => invoke<PhysicalMonitor | null>("plugin:window|primary_monitor"),
};

// The monitor in logical pixels; a missing or zero scale factor counts as 1.
export function logicalArea(monitor: PhysicalMonitor): LogicalArea {
  const scale = monitor.scaleFactor || 1;
  return {
    x: monitor.position.x / scale,
    y: monitor.position.y / scale,
    width: monitor.size.width / scale,
    height: monitor.size.height / scale,
  };
}

export async function primaryArea(): Promise<LogicalArea | null> {
  const monitor = await windowCommands.primaryMonitor();
  return monitor ? logicalArea(monitor) : null;
}

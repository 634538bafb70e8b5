// Opens, reuses, places and closes the four windows the front end creates, hands each its
// start payload, and hides and shows the main window. An open settles once the new window
// exists, and rejects when a window operation fails up to then, its creation included (a
// window that was never made takes its payload with it); what goes wrong while the new window
// is placed and shown is reported here and never reaches the opener. A close settles once the
// window has gone (after its page's clean-up), except for a page closing its own window:
// nothing after that runs.
import { reportDiagnostic } from "./bridge";
import { primaryArea, windowCommands, type WindowOptions } from "./windowCommands";
import { windowLabels } from "./windowLabels";
import {
  removeWindowPayload,
  writeWindowPayload,
  type ControllerSessionPayload,
  type HostEndPayload,
  type HostRequestPayload,
  type HostSessionPayload,
  type PayloadWindow,
} from "./windowPayloads";
import {
  OVERLAY_SIZE,
  controllerWindowSize,
  indicatorPosition,
  indicatorSizes,
  overlayPosition,
  type IndicatorMode,
} from "./windowPlacement";

export interface WindowHandle {
  label: string;
}

const POPUP_OPTIONS = {
  decorations: false,
  resizable: false,
  maximizable: false,
  minimizable: false,
  alwaysOnTop: true,
  skipTaskbar: true,
  visible: false,
} as const;

async function findWindow(label: string): Promise<WindowHandle | null> {
  return (await windowCommands.allLabels()).includes(label) ? { label } : null;
}

async function revealExistingWindow(label: string): Promise<WindowHandle | null> {
  const window = await findWindow(label);
  if (!window) return null;
  await windowCommands.show(label);
  await windowCommands.focus(label);
  return window;
}

async function closeWindow(label: PayloadWindow): Promise<void> {
  removeWindowPayload(label);
  if (await findWindow(label)) await windowCommands.close(label);
}

// Creates the window; the steps after creation run on their own. Every failure ends in
// onFailure, and a failed creation also rejects.
async function createWindow(
  options: WindowOptions & { label: PayloadWindow },
  afterCreation: () => Promise<void>,
  onFailure: (phase: "create" | "after_create", failure: unknown) => void,
): Promise<WindowHandle> {
  try {
    await windowCommands.create(options);
  } catch (failure) {
    removeWindowPayload(options.label);
    onFailure("create", failure);
    throw failure;
  }
  afterCreation().catch((failure) => onFailure("after_create", failure));
  return { label: options.label };
}

async function placeHostRequestOverlay(label: string): Promise<void> {
  const area = await primaryArea();
  if (!area) {
    await windowCommands.center(label);
    return;
  }
  const { x, y } = overlayPosition(area);
  await windowCommands.setPosition(label, x, y);
}

async function anchorHostSessionIndicator(label: string, mode: IndicatorMode = "bar"): Promise<void> {
  const area = await primaryArea();
  if (!area) return;
  const { x, y } = indicatorPosition(area, mode);
  await windowCommands.setPosition(label, x, y);
}

export async function hideMainWindow(): Promise<void> {
  if (await findWindow(windowLabels.main)) await windowCommands.hide(windowLabels.main);
}

export async function showMainWindow(): Promise<void> {
  const label = windowLabels.main;
  if (!(await findWindow(label))) return;
  await windowCommands.show(label);
  if (await windowCommands.isMinimized(label)) await windowCommands.unminimize(label);
  await windowCommands.focus(label);
}

export async function openControllerSessionWindow(payload: ControllerSessionPayload): Promise<WindowHandle> {
  const label = windowLabels.controllerSession;
  // An open session window has read its payload long ago: a new one would only linger there.
  const existing = await revealExistingWindow(label);
  if (existing) {
    await hideMainWindow();
    return existing;
  }
  writeWindowPayload(label, payload);
  const { width, height } = controllerWindowSize(await primaryArea());
  return createWindow(
    { label, title: "Brenvoly Remote Session", width, height, center: true, decorations: false, resizable: true,
      maximizable: true, minimizable: true, visible: false, focus: true },
    async () => {
      await windowCommands.setSize(label, width, height);
      await windowCommands.center(label);
      await windowCommands.show(label);
      await windowCommands.focus(label);
      await hideMainWindow();
    },
    (phase, failure) => {
      if (phase === "create") console.error("controller-session window creation failed", failure);
    },
  );
}

// Usually called by the controller's own page, so the main window is shown first.
export async function closeControllerSessionWindow(): Promise<void> {
  try {
    await showMainWindow();
  } finally {
    await closeWindow(windowLabels.controllerSession);
  }
}

export async function openHostRequestOverlay(payload: HostRequestPayload): Promise<WindowHandle> {
  const label = windowLabels.hostRequestOverlay;
  const { requestId } = payload;
  const report = (stage: string, details: Record<string, unknown>) => reportDiagnostic(stage, null, { requestId, ...details });
  writeWindowPayload(label, payload);
  const existing = await revealExistingWindow(label);
  if (existing) {
    try {
      await placeHostRequestOverlay(label);
    } catch (failure) {
      report("host_incoming_overlay_error", { phase: "reuse", error: String(failure) });
      throw failure;
    }
    for (const stage of ["host_incoming_overlay_created", "host_incoming_overlay_focused", "HOST_REQUEST_UI_VISIBLE"]) {
      report(stage, { reused: true });
    }
    return existing;
  }
  return createWindow(
    { label, title: "Brenvoly Remote Request", ...OVERLAY_SIZE, ...POPUP_OPTIONS, focus: true },
    async () => {
      report("host_incoming_overlay_created", { reused: false });
      await placeHostRequestOverlay(label);
      await windowCommands.show(label);
      await windowCommands.focus(label);
      report("host_incoming_overlay_focused", { reused: false });
      report("HOST_REQUEST_UI_VISIBLE", { reused: false });
    },
    (phase, failure) => {
      report("host_incoming_overlay_error", { phase: phase === "create" ? "create" : "show_or_focus", error: String(failure) });
      console.error(phase === "create" ? "host-request-overlay creation failed" : "host-request-overlay show/focus failed", failure);
    },
  );
}

export function closeHostRequestOverlay(): Promise<void> {
  return closeWindow(windowLabels.hostRequestOverlay);
}

// The indicator is never reused: an old one is closed first, and has ended its session when the
// close settles.
export async function openHostSessionIndicator(payload: HostSessionPayload): Promise<WindowHandle> {
  const label = windowLabels.hostSessionIndicator;
  if (await findWindow(label)) await windowCommands.close(label);
  writeWindowPayload(label, payload);
  return createWindow(
    { label, title: "Brenvoly Remote Connected", ...indicatorSizes.bar, ...POPUP_OPTIONS, focus: false },
    async () => {
      await anchorHostSessionIndicator(label, "bar");
      await windowCommands.show(label);
    },
    (phase, failure) => {
      if (phase === "create") console.error("host-session-indicator creation failed", failure);
    },
  );
}

export function closeHostSessionIndicator(): Promise<void> {
  return closeWindow(windowLabels.hostSessionIndicator);
}

export async function resizeHostSessionIndicator(mode: IndicatorMode): Promise<void> {
  const label = windowLabels.hostSessionIndicator;
  if (!(await findWindow(label))) return;
  const { width, height } = indicatorSizes[mode];
  await windowCommands.setSize(label, width, height);
  await anchorHostSessionIndicator(label, mode);
  await windowCommands.setAlwaysOnTop(label, true);
  await windowCommands.show(label);
}

export async function openHostEndConfirmation(payload: HostEndPayload): Promise<WindowHandle> {
  const label = windowLabels.hostEndConfirmation;
  writeWindowPayload(label, payload);
  const existing = await revealExistingWindow(label);
  if (existing) {
    await windowCommands.center(label);
    return existing;
  }
  return createWindow(
    { label, title: "End Brenvoly Remote Session", width: 420, height: 230, center: true, ...POPUP_OPTIONS, focus: true },
    async () => {
      await windowCommands.center(label);
      await windowCommands.show(label);
      await windowCommands.focus(label);
    },
    (phase, failure) => {
      if (phase === "create") console.error("host-end-confirmation creation failed", failure);
    },
  );
}

export function closeHostEndConfirmation(): Promise<void> {
  return closeWindow(windowLabels.hostEndConfirmation);
}

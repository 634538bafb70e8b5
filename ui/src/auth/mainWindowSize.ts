import { currentWindowLabel } from "../core/bridge";
import { windowCommands } from "../core/windowCommands";
import { APP_WINDOW_SIZE } from "./growMainWindow";

export const SIGN_IN_WINDOW_SIZE = { width: 430, height: 640 };

// Sizes and centres this window; the screens go on whether or not the shell allows it.
export function sizeMainWindow(size: { width: number; height: number }): void {
  const label = currentWindowLabel();
  windowCommands
    .setSize(label, size.width, size.height)
    .then(() => windowCommands.center(label))
    .catch(() => undefined);
}

export const windowSizeForStatus = (authenticated: boolean) => (authenticated ? APP_WINDOW_SIZE : SIGN_IN_WINDOW_SIZE);

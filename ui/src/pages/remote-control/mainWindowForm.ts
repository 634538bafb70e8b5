import { APP_WINDOW_SIZE } from "../../auth/growMainWindow";
import { currentWindowLabel } from "../../core/bridge";
import { windowCommands } from "../../core/windowCommands";

const ignore = () => undefined;

// Opening the page brings a resized or pinned main window back to its normal form. Its minimum
// size is the shell's and cannot be changed at run time, so it is not asked for.
export function restoreMainWindowForm(): void {
  const label = currentWindowLabel();
  windowCommands.setAlwaysOnTop(label, false).catch(ignore);
  windowCommands.setSize(label, APP_WINDOW_SIZE.width, APP_WINDOW_SIZE.height).catch(ignore);
}

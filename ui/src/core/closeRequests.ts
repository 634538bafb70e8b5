// A window closed from outside its page (by another window or the window manager) first tells
// the page: it runs its clean-ups and then closes its own window. The shell closes the window
// anyway after its grace time, and at once when the page registered no clean-up.
import { currentWindowLabel, listen } from "./bridge";
import { sleep } from "./timing";
import { windowCommands } from "./windowCommands";

export const CLOSE_REQUESTED_EVENT = "window-close-requested";
// Below the shell's grace time (2.5 s), so that the page's own close ends the wait.
export const CLEANUP_LIMIT_MS = 2_000;

export type CloseCleanup = () => unknown;

export interface CloseRequestShell {
  listen(event: string, handler: () => void): Promise<() => unknown>;
  closeOwnWindow(): Promise<unknown>;
}

// Returns onCloseRequested for one page: it registers a clean-up and gives back the function that
// removes it. The page listens for the request only while a clean-up is registered.
export function closeRequests(shell: CloseRequestShell, limitMs = CLEANUP_LIMIT_MS) {
  const cleanups = new Set<() => unknown>();
  let listening: Promise<(() => unknown) | null> | null = null;
  let closing = false;

  const close = async () => {
    if (closing) return;
    closing = true;
    const settled = Promise.allSettled([...cleanups].map(async (cleanup) => cleanup()));
    await Promise.race([settled, sleep(limitMs)]);
    await shell.closeOwnWindow().catch((failure) => console.error("the window could not close itself", failure));
  };

  return function onCloseRequested(cleanup: CloseCleanup): () => void {
    // Each registration is its own entry, even of the same function.
    const entry = () => cleanup();
    cleanups.add(entry);
    listening ??= shell.listen(CLOSE_REQUESTED_EVENT, () => void close()).catch((failure) => {
      console.error("close requests cannot be heard", failure);
      return null;
    });
    return () => {
      if (!cleanups.delete(entry) || cleanups.size > 0 || !listening) return;
      const stopping = listening;
      listening = null;
      // A listener the shell failed to drop only delays a close by the grace time.
      void stopping.then((stop) => stop?.()).catch(() => undefined);
    };
  };
}

export const onCloseRequested = closeRequests({
  listen: (event, handler) => listen(event, handler),
  closeOwnWindow: () => windowCommands.close(currentWindowLabel()),
});

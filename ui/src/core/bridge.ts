// The shell injects this object into every window before the page's script runs.
export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export interface ShellInternals {
  readonly label: string;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<() => Promise<unknown>>;
  unlisten(event: string, eventId: number): Promise<unknown>;
}

declare global {
  interface Window {
    __BRENVOLY_INTERNALS__: ShellInternals;
    invoke: typeof invoke;
  }
}

function shell(): ShellInternals {
  return window.__BRENVOLY_INTERNALS__;
}

// Resolves with the command's JSON reply; rejects with an AppError object, a plain text, or
// the shell's own refusal text.
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return shell().invoke(command, args) as Promise<T>;
}

export function listen<T>(event: string, handler: (event: ShellEvent<T>) => void) {
  return shell().listen(event, handler);
}

export function currentWindowLabel(): string {
  return shell().label;
}

// Diagnostics never change what the front end does: not awaited, failures ignored.
export function reportDiagnostic(stage: string, sessionId: string | null, details: Record<string, unknown>): void {
  invoke("remote_runtime_diagnostic", { stage, sessionId, details }).catch(() => undefined);
}

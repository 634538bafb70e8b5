// What the sign-in flow draws out of a failed command. A failure is an AppError object, a
// plain text, or the shell's refusal text.
const AUTH_FALLBACK = "Brenvoly could not complete the authentication request.";
const RECOVERY_MARKER = /\n?RECOVERY_DIAGNOSTIC\[([a-z0-9_]+)\/([a-z0-9_]+)\]\s*$/i;
const DEVICE_SETUP = /device (setup|identity)|device.*security credentials|device.*register/i;
const RETRYABLE = /network|timed? out|connection|service could not be reached/i;

function property(failure: unknown, name: string): unknown {
  return typeof failure === "object" && failure !== null ? (failure as Record<string, unknown>)[name] : undefined;
}

export function authErrorMessage(failure: unknown): string {
  return failureMessage(failure, AUTH_FALLBACK);
}

export function errorKind(failure: unknown): string {
  const kind = property(failure, "kind");
  return kind === undefined || kind === null ? "" : String(kind);
}

export interface SplitDiagnostic {
  message: string;
  diagnosticReference: string;
}

export function splitRecoveryDiagnostic(failure: unknown): SplitDiagnostic {
  const message = authErrorMessage(failure);
  const match = RECOVERY_MARKER.exec(message);
  if (!match) return { message, diagnosticReference: "" };
  return { message: message.slice(0, match.index).trim(), diagnosticReference: `${match[1]} / ${match[2]}` };
}

export function isDeviceSetupError(failure: unknown): boolean {
  return errorKind(failure) === "device_registration" || DEVICE_SETUP.test(authErrorMessage(failure));
}

export function isRetryableAuthError(failure: unknown): boolean {
  return errorKind(failure) === "network" || RETRYABLE.test(authErrorMessage(failure));
}

export function authRetryDelay(attempt: number, random: () => number = Math.random): number {
  const base = Math.min(30_000, 1_000 * 2 ** (Math.max(1, attempt) - 1));
  const spread = Math.max(250, base * 0.2);
  return base + Math.floor(random() * spread);
}

// How every screen words a failure: a text unchanged, else its message when that is a text,
// else the screen's own sentence.
export function failureMessage(failure: unknown, fallback: string): string {
  if (typeof failure === "string") return failure;
  const message = property(failure, "message");
  return typeof message === "string" ? message : fallback;
}

// How a failure is written into the runtime log: a text unchanged, an Error's message, else
// its JSON, or the caller's fixed text when it has none (undefined, a cycle).
export function failureDetail(failure: unknown, fallback: string): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  try {
    return JSON.stringify(failure) ?? fallback;
  } catch {
    return fallback;
  }
}

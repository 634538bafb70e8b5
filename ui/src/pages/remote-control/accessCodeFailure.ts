// How the access-code panel reads a failed status check or generation.

export const statusTimeoutText = "access_code_status_timeout";
export const generateTimeoutText = "access_code_request_timeout";

// The text a failure carries, whatever its shape (text, Error, AppError with or without message).
export function accessCodeFailureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  if (typeof failure === "object" && failure !== null) {
    const message = (failure as { message?: unknown }).message;
    if (typeof message === "string") return message;
    try {
      return JSON.stringify(failure) ?? "";
    } catch {
      return "";
    }
  }
  return "";
}

export function isRateLimited(text: string): boolean {
  return /(?<!\d)429(?!\d)|rate.?limit|too many requests/i.test(text);
}

export function isUnreachable(text: string): boolean {
  return /network|reach|offline|timeout/i.test(text);
}

export interface FailureOutcome {
  message: string;
  offline: boolean;
}

export function statusFailureOutcome(failure: unknown): FailureOutcome {
  const text = accessCodeFailureText(failure);
  const offline = isUnreachable(text);
  if (isRateLimited(text)) return { message: "Access-code status is temporarily limited. Try again after the cooldown.", offline };
  if (offline) return { message: "Unable to reach Brenvoly. Check your connection and try again.", offline };
  return { message: "Unable to check the current access code. Try again.", offline };
}

// Without a code on screen; with one, a failed generation leaves it as it was.
export function generateFailureOutcome(failure: unknown): FailureOutcome {
  const text = accessCodeFailureText(failure);
  if (isRateLimited(text)) {
    return {
      message: "Access-code requests are temporarily limited. Keep using the current code or try again after the cooldown.",
      offline: false,
    };
  }
  if (isUnreachable(text)) return { message: "Unable to reach Brenvoly. Check your connection and try again.", offline: true };
  return { message: "Unable to retrieve a secure access code. Try again.", offline: false };
}

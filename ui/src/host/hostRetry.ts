// Back-off and retry verdicts of the host's heartbeat and request poll.
import { failureDetail } from "../core/failures";

export const hostErrorText = (failure: unknown) => failureDetail(failure, "unknown_host_poll_failure");

export function hostErrorKind(failure: unknown): string {
  if (typeof failure === "object" && failure !== null && "kind" in failure) return String((failure as { kind: unknown }).kind);
  return "unknown";
}

const RETRYABLE_KINDS: ReadonlySet<string> = new Set(["network", "timeout", "temporary", "server", "service_unavailable"]);
const RETRYABLE_TEXT = new RegExp(
  [
    "network",
    "timed? out",
    "connection",
    "service could not be reached",
    "bad gateway",
    "service unavailable",
    "gateway timeout",
    "too many requests",
    "(?:http|status)\\s*(?:408|425|429|5\\d\\d)",
    "\\b(?:408|425|429|50[0-4])\\b",
  ].join("|"),
  "i",
);

export function isRetryableHostError(failure: unknown): boolean {
  return RETRYABLE_KINDS.has(hostErrorKind(failure).toLowerCase()) || RETRYABLE_TEXT.test(hostErrorText(failure));
}

export function retryDelay(attempt: number, base: number, cap: number, random: () => number = Math.random): number {
  const delay = Math.min(cap, base * 2 ** Math.max(0, attempt - 1));
  return delay + Math.floor(random() * Math.max(250, delay * 0.2));
}

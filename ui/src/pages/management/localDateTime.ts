import { parseExpiry } from "../../core/countdown";

// A service time stamp in the user's local date and time; a text that is not a time stamp is
// shown as it came.
export function localDateTime(stamp: string): string {
  const parsed = parseExpiry(stamp);
  return parsed ? new Date(parsed.deadlineMs).toLocaleString() : stamp;
}

import { useEffect, useState } from "react";
import { parseExpiry, startCountdown, type ParsedExpiry } from "../core/countdown";

// Whole seconds left until a service time stamp, ticking while `running`. An unreadable stamp
// shows 0 and is reported once through onInvalid.
export function useExpiryCountdown(
  expiresAt: string | null | undefined,
  running: boolean,
  onStart: (deadline: ParsedExpiry | null) => void,
): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    if (!running) return;
    const deadline = parseExpiry(expiresAt);
    onStart(deadline);
    if (!deadline) {
      setSeconds(0);
      return;
    }
    return startCountdown(deadline.deadlineMs, setSeconds);
    // A new onStart on each draw must not restart the countdown.
  }, [expiresAt, running]);
  return seconds;
}

// Deadlines of the service's time stamps. A stamp without an offset is UTC.
export interface ParsedExpiry {
  raw: string;
  normalized: string;
  deadlineMs: number;
  format: "ISO_OFFSET" | "ISO_UTC";
}

const HAS_ZONE = /(?:z|[+-]\d{2}:?\d{2})$/i;
// Date.parse also takes loose forms ("March 7"); only ISO 8601 date-times count.
const ISO_DATE_TIME = /^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:z|[+-]\d{2}:?\d{2})$/i;

export function parseExpiry(text: string | null | undefined): ParsedExpiry | null {
  const raw = (text ?? "").trim();
  if (!raw) return null;
  const hasZone = HAS_ZONE.test(raw);
  const normalized = hasZone ? raw : `${raw}Z`;
  if (!ISO_DATE_TIME.test(normalized)) return null;
  const deadlineMs = Date.parse(normalized.replace(" ", "T").replace(/([+-]\d{2})(\d{2})$/, "$1:$2"));
  if (Number.isNaN(deadlineMs)) return null;
  return { raw, normalized, deadlineMs, format: hasZone ? "ISO_OFFSET" : "ISO_UTC" };
}

export function secondsUntil(deadlineMs: number, nowMs: number): number {
  return Math.max(0, Math.ceil((deadlineMs - nowMs) / 1000));
}

export interface CountdownClock {
  now(): number;
  every(ms: number, tick: () => void): () => void;
}

const realClock: CountdownClock = {
  now: () => Date.now(),
  every(ms, tick) {
    const timer = setInterval(tick, ms);
    return () => clearInterval(timer);
  },
};

// Delivers the seconds left at once, then every second until 0 has been delivered.
export function startCountdown(deadlineMs: number, onTick: (seconds: number) => void, clock: CountdownClock = realClock): () => void {
  let cancel = () => {};
  const first = secondsUntil(deadlineMs, clock.now());
  onTick(first);
  if (first > 0) {
    cancel = clock.every(1000, () => {
      const seconds = secondsUntil(deadlineMs, clock.now());
      onTick(seconds);
      if (seconds === 0) cancel();
    });
  }
  return () => cancel();
}

export function formatCountdown(seconds: number): string {
  const n = Math.max(0, Math.floor(seconds));
  return `${n} ${n === 1 ? "second" : "seconds"}`;
}

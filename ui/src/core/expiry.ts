// Service time stamps and the countdowns drawn from them. A time stamp without an offset is
// UTC: the service writes its times in UTC, and reading them as local time would shift every
// deadline by the machine's offset.

export type ExpiryFormat = "ISO_OFFSET" | "ISO_UTC";

export interface ParsedExpiry {
  raw: string;
  normalized: string;
  deadlineMs: number;
  format: ExpiryFormat;
}

const offsetSuffix = /(?:z|[+-]\d{2}:?\d{2})$/i;
const isoDateTime =
  /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(?:(z)|([+-])(\d{2}):?(\d{2}))$/i;

// Milliseconds since the epoch of a complete ISO 8601 date-time with its zone, or null.
// Parsed by hand so that every engine reads the same texts the same way.
function isoToEpochMs(text: string): number | null {
  const match = isoDateTime.exec(text);
  if (!match) return null;
  const [, year, month, day, hour, minute, second = "0", fraction = "", zulu, sign, offsetHours, offsetMinutes] = match;
  const fields = [year, month, day, hour, minute, second].map(Number) as [number, number, number, number, number, number];
  const [y, mo, d, h, mi, s] = fields;
  if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return null;
  const daysInMonth = new Date(Date.UTC(y, mo, 0)).getUTCDate();
  if (d > daysInMonth) return null;
  const milliseconds = Number(fraction.slice(0, 3).padEnd(3, "0"));
  let epochMs = Date.UTC(y, mo - 1, d, h, mi, s, milliseconds);
  if (!zulu) {
    const offsetMs = (Number(offsetHours) * 60 + Number(offsetMinutes)) * 60_000;
    epochMs -= sign === "-" ? -offsetMs : offsetMs;
  }
  return epochMs;
}

export function parseExpiry(text: string | null | undefined): ParsedExpiry | null {
  const raw = (text ?? "").trim();
  if (!raw) return null;
  const hasOffset = offsetSuffix.test(raw);
  const normalized = hasOffset ? raw : `${raw}Z`;
  const deadlineMs = isoToEpochMs(normalized);
  if (deadlineMs === null) return null;
  return { raw, normalized, deadlineMs, format: hasOffset ? "ISO_OFFSET" : "ISO_UTC" };
}

export function secondsUntil(deadlineMs: number, nowMs: number): number {
  return Math.max(0, Math.ceil((deadlineMs - nowMs) / 1000));
}

export interface CountdownClock {
  now(): number;
  every(ms: number, tick: () => void): unknown;
  cancel(timer: unknown): void;
}

const realClock: CountdownClock = {
  now: () => Date.now(),
  every: (ms, tick) => window.setInterval(tick, ms),
  cancel: (timer) => window.clearInterval(timer as number),
};

export function startCountdown(deadlineMs: number, onTick: (seconds: number) => void, clock: CountdownClock = realClock): () => void {
  let timer: unknown = null;
  const stop = () => {
    if (timer !== null) clock.cancel(timer);
    timer = null;
  };
  const first = secondsUntil(deadlineMs, clock.now());
  onTick(first);
  if (first > 0) {
    timer = clock.every(1000, () => {
      const seconds = secondsUntil(deadlineMs, clock.now());
      onTick(seconds);
      if (seconds === 0) stop();
    });
  }
  return stop;
}

export function formatCountdown(seconds: number): string {
  const n = Math.max(0, Math.floor(seconds));
  return `${n} ${n === 1 ? "second" : "seconds"}`;
}

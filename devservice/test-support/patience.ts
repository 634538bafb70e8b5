import { setTimeout as sleep } from 'node:timers/promises';

// How long a test waits for something that must happen. Far above what the service needs on
// an idle machine, so that a busy machine slows a test down instead of failing it.
export const PATIENCE_MS = 120_000;

// Polls `check` until it answers (or resolves to) something other than undefined, null or false.
export async function eventually<T>(
  what: string,
  check: () => T | undefined | null | false | Promise<T | undefined | null | false>,
): Promise<T> {
  const deadline = Date.now() + PATIENCE_MS;
  for (;;) {
    const value = await check();
    if (value !== undefined && value !== null && value !== false) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await sleep(20);
  }
}

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CLOSE_REQUESTED_EVENT, closeRequests } from "./closeRequests";

const LIMIT_MS = 2_000;

// A shell that records what the page does; `request()` is the shell asking the page to close.
function fakeShell() {
  const log: string[] = [];
  const handlers = new Set<() => void>();
  const shell = {
    listen: vi.fn(async (event: string, handler: () => void) => {
      expect(event).toBe(CLOSE_REQUESTED_EVENT);
      handlers.add(handler);
      return async () => {
        handlers.delete(handler);
        log.push("unlisten");
      };
    }),
    closeOwnWindow: vi.fn(async () => log.push("closed")),
  };
  return {
    log,
    shell,
    onCloseRequested: closeRequests(shell, LIMIT_MS),
    listening: () => handlers.size > 0,
    request: () => handlers.forEach((handler) => handler()),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("onCloseRequested", () => {
  it("runs every clean-up, failing ones too, and closes the window once, after they are done", async () => {
    const { log, shell, onCloseRequested, request } = fakeShell();
    onCloseRequested(async () => {
      await new Promise((resolve) => setTimeout(resolve, 300));
      log.push("transport stopped");
    });
    onCloseRequested(() => {
      throw new Error("already gone");
    });
    onCloseRequested(() => Promise.reject(new Error("service unreachable")));
    await vi.advanceTimersByTimeAsync(0);

    request();
    request();
    await vi.advanceTimersByTimeAsync(299);
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(["transport stopped", "closed"]);
    expect(shell.closeOwnWindow).toHaveBeenCalledTimes(1);
  });

  it("closes the window when the limit passes before a hung clean-up ends", async () => {
    const { log, onCloseRequested, request } = fakeShell();
    onCloseRequested(() => new Promise(() => undefined));
    await vi.advanceTimersByTimeAsync(0);

    request();
    await vi.advanceTimersByTimeAsync(LIMIT_MS - 1);
    expect(log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(["closed"]);
  });

  it("listens only while a clean-up is registered and runs only those still registered", async () => {
    const { log, shell, onCloseRequested, listening, request } = fakeShell();
    const cleanup = vi.fn();
    const first = onCloseRequested(cleanup);
    const second = onCloseRequested(cleanup);
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.listen).toHaveBeenCalledTimes(1);

    first();
    first();
    await vi.advanceTimersByTimeAsync(0);
    expect(listening()).toBe(true);
    second();
    await vi.advanceTimersByTimeAsync(0);
    expect(listening()).toBe(false);
    expect(log).toEqual(["unlisten"]);

    const third = vi.fn();
    onCloseRequested(third);
    await vi.advanceTimersByTimeAsync(0);
    request();
    await vi.advanceTimersByTimeAsync(0);
    expect(cleanup).not.toHaveBeenCalled();
    expect(third).toHaveBeenCalledTimes(1);
    expect(log).toEqual(["unlisten", "closed"]);
  });
});

// Where this device's access code comes from, cheapest first: the code fetched at sign-in,
// the window's cache, a status request already running, and only then a new status request.
// The service limits how often codes may be asked for, so one result per device is kept for
// the life of the window's document.

import { parseExpiry } from "../../core/countdown";

export type AccessCodeResolution =
  | { kind: "ready"; passcode: string; expires_at: string | null }
  | { kind: "active-without-code"; expires_at: string | null }
  | { kind: "inactive"; expires_at: null };

export interface PasscodeStatusReply {
  active: boolean;
  passcode?: string | null;
  expires_at?: string | null;
}

// Whole seconds until an expiry; 0 for none and for a text that cannot be read.
export function accessCodeSecondsLeft(expiresAt: string | null | undefined, nowMs: number): number {
  const parsed = parseExpiry(expiresAt);
  if (!parsed) return 0;
  return Math.max(0, Math.floor((parsed.deadlineMs - nowMs) / 1000));
}

function isFresh(expiresAt: string | null | undefined, nowMs: number): boolean {
  return !expiresAt || accessCodeSecondsLeft(expiresAt, nowMs) > 0;
}

export function resolutionFromStatus(reply: PasscodeStatusReply, nowMs: number): AccessCodeResolution {
  const passcode = typeof reply.passcode === "string" ? reply.passcode : "";
  const expiresAt = reply.expires_at ?? null;
  if (!reply.active) return { kind: "inactive", expires_at: null };
  if (passcode && isFresh(expiresAt, nowMs)) return { kind: "ready", passcode, expires_at: expiresAt };
  return { kind: "active-without-code", expires_at: expiresAt };
}

// The preloaded entry's code when it can still be used.
export function usablePreloadedCode(stored: string, nowMs: number): AccessCodeResolution | null {
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const { passcode, expires_at } = value as { passcode?: unknown; expires_at?: unknown };
  const code = typeof passcode === "string" ? passcode.trim() : "";
  const expiresAt = typeof expires_at === "string" ? expires_at : null;
  if (!code || !isFresh(expiresAt, nowMs)) return null;
  return { kind: "ready", passcode: code, expires_at: expiresAt };
}

function isUsableCacheEntry(entry: AccessCodeResolution, nowMs: number): boolean {
  if (entry.kind === "active-without-code") return true;
  return entry.kind === "ready" && isFresh(entry.expires_at, nowMs);
}

export interface AccessCodeSourceDeps {
  fetchStatus(): Promise<PasscodeStatusReply>;
  // Reads and removes the code fetched at sign-in for a device.
  takePreloaded(deviceId: string): string | null;
  now(): number;
}

export interface AccessCodeSource {
  resolve(deviceId: string): Promise<AccessCodeResolution>;
  remember(deviceId: string, resolution: AccessCodeResolution): void;
  forget(deviceId: string): void;
}

export function createAccessCodeSource(deps: AccessCodeSourceDeps): AccessCodeSource {
  const cache = new Map<string, AccessCodeResolution>();
  const running = new Map<string, Promise<AccessCodeResolution>>();

  function requestStatus(deviceId: string): Promise<AccessCodeResolution> {
    const request = deps
      .fetchStatus()
      .then((reply) => {
        const resolution = resolutionFromStatus(reply, deps.now());
        cache.set(deviceId, resolution);
        return resolution;
      })
      .finally(() => running.delete(deviceId));
    running.set(deviceId, request);
    return request;
  }

  return {
    resolve(deviceId) {
      const preloaded = deps.takePreloaded(deviceId);
      const fromSignIn = preloaded === null ? null : usablePreloadedCode(preloaded, deps.now());
      if (fromSignIn) {
        cache.set(deviceId, fromSignIn);
        return Promise.resolve(fromSignIn);
      }
      const cached = cache.get(deviceId);
      if (cached && isUsableCacheEntry(cached, deps.now())) return Promise.resolve(cached);
      return running.get(deviceId) ?? requestStatus(deviceId);
    },
    remember(deviceId, resolution) {
      cache.set(deviceId, resolution);
    },
    forget(deviceId) {
      cache.delete(deviceId);
    },
  };
}

// Fetches this device's access code at sign-in, so the Remote Control page can show it at once.
import { invoke } from "../core/bridge";
import { parseExpiry } from "../core/countdown";
import { storageKeys } from "../core/storageKeys";
import { withTimeout } from "../core/timing";

const PRELOAD_TIMEOUT_MS = 8_000;

interface AccessCodeStatus {
  active?: boolean;
  passcode?: unknown;
  expires_at?: string | null;
}

interface AccessCodeRecord {
  passcode?: unknown;
  expires_at?: string | null;
}

// Usable: no expiry at all, or one more than a second away.
export function hasUsableExpiry(expiresAt: unknown, nowMs = Date.now()): boolean {
  if (expiresAt === undefined || expiresAt === null || expiresAt === "") return true;
  if (typeof expiresAt !== "string") return false;
  const expiry = parseExpiry(expiresAt);
  return expiry !== null && expiry.deadlineMs > nowMs + 1_000;
}

export async function preloadAccessCode(deviceId: string): Promise<void> {
  const status = await withTimeout(invoke<AccessCodeStatus>("remote_passcode_status"), PRELOAD_TIMEOUT_MS, "access_code_status_timeout");
  const code = typeof status.passcode === "string" ? status.passcode.trim() : "";
  const record: AccessCodeRecord =
    status.active === true && code && hasUsableExpiry(status.expires_at)
      ? { passcode: code, expires_at: status.expires_at ?? null }
      : await withTimeout(
          invoke<AccessCodeRecord>("remote_passcode_generate", { refresh: status.active === true }),
          PRELOAD_TIMEOUT_MS,
          "access_code_generate_timeout",
        );
  if (record?.passcode) sessionStorage.setItem(storageKeys.preloadedAccessCode(deviceId), JSON.stringify(record));
}

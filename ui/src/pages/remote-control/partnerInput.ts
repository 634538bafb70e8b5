// How partner IDs and access codes are typed, shown and checked on the Remote Control page.

import { digitsOf, formatPartnerId, partnerIdLength } from "../../core/displayFormats";

export const accessCodeLength = 8;

// The access-code field: upper case, letters and digits only, at most eight, a dash after four.
export function formatAccessCodeInput(text: string): string {
  const code = text
    .toUpperCase()
    .replace(/[^A-Z0-9]/g, "")
    .slice(0, accessCodeLength);
  return code.length > 4 ? `${code.slice(0, 4)}-${code.slice(4)}` : code;
}

// This device's own code as shown: a dash after the fourth of five to eight characters.
export function formatAccessCodeDisplay(code: string): string {
  const compact = code.replace(/[\s-]/g, "").toUpperCase();
  return compact.length >= 5 && compact.length <= 8 ? `${compact.slice(0, 4)}-${compact.slice(4)}` : compact;
}

export const maxRecentPartners = 6;

// The recent-partner list as stored: nine-digit entries, formatted, without repeats, at most six.
// Null when the stored value is not a JSON array (the caller removes it).
export function parseRecentPartnerIds(stored: string | null): string[] | null {
  if (stored === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (!Array.isArray(value)) return null;
  const seen = new Set<string>();
  const entries: string[] = [];
  for (const entry of value) {
    if (typeof entry !== "string") continue;
    const digits = digitsOf(entry);
    if (digits.length !== partnerIdLength || seen.has(digits)) continue;
    seen.add(digits);
    entries.push(formatPartnerId(digits));
  }
  return entries.slice(0, maxRecentPartners);
}

export function matchingRecentPartners(entries: readonly string[], typed: string): string[] {
  const typedDigits = digitsOf(typed);
  return entries.filter((entry) => digitsOf(entry).includes(typedDigits));
}

export type ConnectCheck =
  | { ok: true; partnerId: string; accessCode: string }
  | { ok: false; message: string; clearPartner: boolean };

// The three checks of Connect, in their order.
export function checkConnectInput(partnerField: string, accessCodeField: string, ownDeviceId: string | null): ConnectCheck {
  const partnerId = digitsOf(partnerField);
  if (partnerId.length !== partnerIdLength) {
    return { ok: false, message: "Enter a valid 9-digit Brenvoly partner ID.", clearPartner: false };
  }
  if (ownDeviceId !== null && digitsOf(ownDeviceId) === partnerId) {
    return { ok: false, message: "You cannot connect to this device using its own ID.", clearPartner: true };
  }
  const accessCode = accessCodeField.trim().replace(/-/g, "");
  if (!/^[A-Za-z0-9]{8}$/.test(accessCode)) {
    return { ok: false, message: "Enter the target device's 8-character temporary access code.", clearPartner: false };
  }
  return { ok: true, partnerId, accessCode };
}

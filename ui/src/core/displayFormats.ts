// How device IDs and short durations are shown in every window.

export const partnerIdLength = 9;

export function digitsOf(text: string): string {
  return text.replace(/[^0-9]/g, "");
}

// The digits in groups of three, however many there are: "123 456 789 0", "123 45".
export function groupDigits(text: string): string {
  return digitsOf(text).replace(/(\d{3})(?=\d)/g, "$1 ");
}

// A partner ID: its first nine digits, grouped.
export function formatPartnerId(text: string): string {
  return groupDigits(digitsOf(text).slice(0, partnerIdLength));
}

export const twoDigits = (value: number) => String(value).padStart(2, "0");

// Whole seconds as minutes and seconds, the minutes unbounded: "09:59", "125:00".
export function formatMinutesSeconds(seconds: number): string {
  return `${twoDigits(Math.floor(seconds / 60))}:${twoDigits(seconds % 60)}`;
}

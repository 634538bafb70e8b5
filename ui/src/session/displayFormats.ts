// Numbers as the session windows show them.

// A device ID: its digits in groups of three.
export function groupDigits(text: string): string {
  return text.replace(/[^0-9]/g, "").replace(/(\d{3})(?=\d)/g, "$1 ");
}

export const twoDigits = (value: number) => String(value).padStart(2, "0");

// A device ID as the session windows show it: its digits in groups of three.
export function groupDigits(text: string): string {
  return text.replace(/[^0-9]/g, "").replace(/(\d{3})(?=\d)/g, "$1 ");
}

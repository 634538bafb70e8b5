// Base64 straight into bytes, from an offset of the text: a frame's data URL is decoded
// without the copy of its body, the binary string `atob` makes, and the loop over that string.
const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const INVALID = 255;
const SEXTETS = new Uint8Array(128).fill(INVALID);
for (let index = 0; index < ALPHABET.length; index += 1) SEXTETS[ALPHABET.charCodeAt(index)] = index;

function sextet(text: string, at: number): number {
  const code = text.charCodeAt(at);
  const value = code < 128 ? SEXTETS[code] : INVALID;
  if (value === INVALID) throw new Error("invalid_base64");
  return value;
}

// Padded standard Base64 from `start` to the end of `text`; throws on anything else.
export function base64Bytes(text: string, start = 0): Uint8Array<ArrayBuffer> {
  const length = text.length - start;
  if (length % 4 !== 0) throw new Error("invalid_base64");
  const padding = length === 0 ? 0 : text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0;
  const bytes = new Uint8Array((length / 4) * 3 - padding);
  const fullEnd = text.length - (padding > 0 ? 4 : 0);
  let out = 0;
  for (let at = start; at < fullEnd; at += 4) {
    const word = (sextet(text, at) << 18) | (sextet(text, at + 1) << 12) | (sextet(text, at + 2) << 6) | sextet(text, at + 3);
    bytes[out] = word >> 16;
    bytes[out + 1] = (word >> 8) & 255;
    bytes[out + 2] = word & 255;
    out += 3;
  }
  if (padding > 0) {
    const at = fullEnd;
    let word = (sextet(text, at) << 18) | (sextet(text, at + 1) << 12);
    bytes[out] = word >> 16;
    if (padding === 1) {
      word |= sextet(text, at + 2) << 6;
      bytes[out + 1] = (word >> 8) & 255;
    }
  }
  return bytes;
}

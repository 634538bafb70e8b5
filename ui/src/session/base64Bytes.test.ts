import { describe, expect, it } from "vitest";
import { base64Bytes } from "./base64Bytes";

const bytesOf = (text: string) => [...text].map((c) => c.charCodeAt(0));

describe("base64Bytes", () => {
  // Every remainder of a length divided by 3, every byte value, and an offset past a prefix.
  const allBytes = String.fromCharCode(...Array.from({ length: 256 }, (_, value) => value));
  it.each([
    ["empty", "", 0],
    ["one byte: two padding signs", "\xff", 0],
    ["two bytes: one padding sign", "\x00\xfb", 0],
    ["three bytes: none", "abc", 0],
    ["every byte value", allBytes, 0],
    ["after a prefix", "frame", 7],
  ])("%s: the bytes atob gives", (_name, plain, prefixLength) => {
    const text = "x".repeat(prefixLength) + btoa(plain);
    expect([...base64Bytes(text, prefixLength)]).toEqual(bytesOf(plain));
  });

  it.each([
    ["a length not a multiple of four", "QUJD?"],
    ["a character outside the alphabet", "QU*D"],
    ["a character beyond ASCII", "QUJ\u00e9"],
    ["padding in the middle", "QQ==QUJD"],
    ["three padding signs", "Q==="],
  ])("refuses %s", (_name, text) => {
    expect(() => base64Bytes(text)).toThrow("invalid_base64");
  });
});

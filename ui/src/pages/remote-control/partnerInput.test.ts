import { describe, expect, it } from "vitest";
import {
  checkConnectInput,
  formatAccessCodeDisplay,
  formatAccessCodeInput,
  matchingRecentPartners,
  parseRecentPartnerIds,
} from "./partnerInput";

describe("partner ID and access-code text", () => {
  it.each([
    ["abcd2345", "ABCD-2345"],
    ["ab cd-23 45 99", "ABCD-2345"],
    ["abcd", "ABCD"],
    ["abc!d5", "ABCD-5"],
    ["ÄBCD1234", "BCD1-234"],
  ])("access-code field %j shows %j", (typed, shown) => {
    expect(formatAccessCodeInput(typed)).toBe(shown);
  });

  it.each([
    ["abcd2345", "ABCD-2345"],
    ["AB CD-23", "ABCD-23"],
    ["ABCD", "ABCD"],
    ["ABCDEFGHIJ", "ABCDEFGHIJ"],
  ])("own code %j is displayed as %j", (code, shown) => {
    expect(formatAccessCodeDisplay(code)).toBe(shown);
  });
});

describe("recent partner IDs", () => {
  it.each([
    [null, []],
    ['["123456789", "123-456-789", 5, "12345678", "987 654 321"]', ["123 456 789", "987 654 321"]],
    [JSON.stringify(Array.from({ length: 8 }, (_, i) => `${i + 1}`.repeat(9))), ["111 111 111", "222 222 222", "333 333 333", "444 444 444", "555 555 555", "666 666 666"]],
    ["not json", null],
    ['{"a": 1}', null],
  ])("stored %j reads as %j", (stored, entries) => {
    expect(parseRecentPartnerIds(stored)).toEqual(entries);
  });

  it("lists entries whose digits contain what was typed", () => {
    const entries = ["123 456 789", "987 654 321"];
    expect(matchingRecentPartners(entries, "")).toEqual(entries);
    expect(matchingRecentPartners(entries, "45")).toEqual(["123 456 789"]);
    expect(matchingRecentPartners(entries, "000")).toEqual([]);
  });
});

describe("Connect checks", () => {
  it.each([
    ["123 456 78", "ABCD-2345", null, "Enter a valid 9-digit Brenvoly partner ID.", false],
    ["111 222 333", "ABCD-2345", "111222333", "You cannot connect to this device using its own ID.", true],
    ["123 456 789", "ABCD-234", "111222333", "Enter the target device's 8-character temporary access code.", false],
    ["123 456 789", "", null, "Enter the target device's 8-character temporary access code.", false],
    // The partner ID is checked before the code.
    ["12", "A", null, "Enter a valid 9-digit Brenvoly partner ID.", false],
  ])("%j with %j is refused", (partner, code, ownId, message, clearPartner) => {
    expect(checkConnectInput(partner, code, ownId)).toEqual({ ok: false, message, clearPartner });
  });

  it("passes the nine digits and the code without its dash", () => {
    expect(checkConnectInput("123 456 789", " abcd-2345 ", "111222333")).toEqual({
      ok: true,
      partnerId: "123456789",
      accessCode: "abcd2345",
    });
  });
});

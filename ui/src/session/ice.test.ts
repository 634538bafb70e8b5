import { beforeEach, describe, expect, it } from "vitest";
import { storageKeys } from "../core/storageKeys";
import {
  candidateErrorDetails,
  candidateProtocolFromText,
  classifyIceCandidate,
  getBrenvolyRtcConfiguration,
  getIceCandidateText,
  readTurnSettings,
  summarizeBrenvolyIceServers,
} from "./ice";

function useStorage(values: Record<string, string>) {
  const map = new Map(Object.entries(values));
  Object.assign(globalThis, { localStorage: { getItem: (key: string) => map.get(key) ?? null } });
}

beforeEach(() => useStorage({}));

describe("TURN settings of this machine", () => {
  it("splits the URL setting on line feeds, commas and semicolons and trims each", () => {
    useStorage({ [storageKeys.turnUrls]: "  turn:a.example:3478 , turns:b.example:5349;\n" });
    expect(readTurnSettings()).toEqual({ urls: ["turn:a.example:3478", "turns:b.example:5349"] });
  });

  it("has no user name or credential key at all when they are empty", () => {
    useStorage({ [storageKeys.turnUrls]: "turn:a.example", [storageKeys.turnUsername]: "  ", [storageKeys.turnCredential]: "" });
    expect(Object.keys(readTurnSettings()!)).toEqual(["urls"]);
  });

  it("passes the stored user name and credential", () => {
    useStorage({ [storageKeys.turnUrls]: "turn:a", [storageKeys.turnUsername]: " ann ", [storageKeys.turnCredential]: " s3cret " });
    expect(readTurnSettings()).toEqual({ urls: ["turn:a"], username: "ann", credential: "s3cret" });
  });

  it.each([
    ["no storage at all", () => Object.assign(globalThis, { localStorage: undefined })],
    ["storage that throws", () => Object.assign(globalThis, { localStorage: { getItem: () => { throw new Error("denied"); } } })],
    ["a credential without URLs", () => useStorage({ [storageKeys.turnUsername]: "ann", [storageKeys.turnCredential]: "s3cret" })],
  ])("%s gives no TURN entry", (_name, arrange) => {
    arrange();
    expect(readTurnSettings()).toBeNull();
  });
});

describe("getBrenvolyRtcConfiguration", () => {
  const ticket = [{ urls: ["turn:relay.example:3478?transport=udp"], username: "u", credential: "c" }];

  it("is STUN, then the machine's TURN, then the ticket's servers unchanged", () => {
    useStorage({ [storageKeys.turnUrls]: "turn:local.example" });
    const configuration = getBrenvolyRtcConfiguration(ticket);
    expect(configuration.iceServers).toEqual([
      { urls: expect.stringMatching(/^stun:[^:]+:19302$/) },
      { urls: ["turn:local.example"] },
      ticket[0],
    ]);
    expect(configuration).toMatchObject({ bundlePolicy: "max-bundle", iceCandidatePoolSize: 2 });
    expect("iceTransportPolicy" in configuration).toBe(false);
  });

  it("without TURN or ticket servers holds the STUN entry alone", () => {
    expect(getBrenvolyRtcConfiguration([]).iceServers).toHaveLength(1);
  });

  it("leaves out a ticket's null user name and credential instead of passing them on", () => {
    const [, server] = getBrenvolyRtcConfiguration([{ urls: ["stun:ticket.example"], username: null, credential: null }]).iceServers;
    expect(server).toEqual({ urls: ["stun:ticket.example"] });
  });

  it("summaries tell whether a secret is present but never hold it", () => {
    const summaries = summarizeBrenvolyIceServers(getBrenvolyRtcConfiguration(ticket));
    expect(summaries).toEqual([
      { urls: [expect.stringMatching(/^stun:/)], hasUsername: false, hasCredential: false, hasTurn: false, hasStun: true },
      { urls: ticket[0]!.urls, hasUsername: true, hasCredential: true, hasTurn: true, hasStun: false },
    ]);
    expect(JSON.stringify(summaries)).not.toContain('"c"');
    expect(summarizeBrenvolyIceServers({})).toEqual([]);
  });
});

describe("candidate classification", () => {
  const host = "candidate:1 1 udp 2122260223 10.0.0.2 54321 typ host generation 0";
  it.each([
    [host, "host", "udp"],
    [host.replace(" udp ", " UDP "), "host", "unknown"],
    ["candidate:2 1 tcp 1518280447 10.0.0.2 9 typ host tcptype active", "host", "tcp"],
    ["candidate:3 1 udp 1686052607 203.0.113.5 40000 typ srflx raddr 10.0.0.2 rport 54321", "srflx", "udp"],
    ["candidate:4 1 udp 41885439 198.51.100.7 50000 typ relay raddr 203.0.113.5 rport 40000", "relay", "udp"],
    ["candidate:4 1 udp 41885439 198.51.100.7 50000 typ relay", "unknown", "udp"],
    ["candidate:5 1 tcp 1518280447 10.0.0.2 9 typ prflx", "tcp", "tcp"],
    ["", "unknown", "unknown"],
  ])("%j is %s over %s", (text, type, protocol) => {
    expect(classifyIceCandidate(text)).toBe(type);
    expect(candidateProtocolFromText(text)).toBe(protocol);
  });

  it.each([
    [{ candidate: host }, host],
    [{ candidate: 7 }, ""],
    [{}, ""],
    [null, ""],
  ])("the text of %j", (candidate, text) => {
    expect(getIceCandidateText(candidate)).toBe(text);
  });
});

describe("candidate errors in the runtime log", () => {
  it.each([
    [{ url: "turn:relay.example:3478?transport=udp", errorCode: 701, errorText: "TURN allocate failed" }, "turn:"],
    [{ url: "STUNS:stun.example:5349", errorCode: 701, errorText: "x" }, "stuns:"],
    [{ url: null, errorCode: 600, errorText: "x" }, "unknown"],
    [{ url: "not a url", errorCode: 600, errorText: "x" }, "unknown"],
  ])("keep the scheme and the error but no address, port or URL", (error, scheme) => {
    const details = candidateErrorDetails({ ...error, address: "192.168.1.20", port: 54321 } as never);
    expect(details).toEqual({ url_scheme: scheme, error_code: error.errorCode, error_text: error.errorText });
    expect(JSON.stringify(details)).not.toMatch(/192\.168|54321|relay\.example/);
  });
});

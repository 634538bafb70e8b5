import { describe, expect, it } from "vitest";
import { connectionStatsFrom, selectedCandidatePair } from "./connectionStats";

const local = { id: "L", type: "local-candidate", candidateType: "host", protocol: "udp" };
const remote = { id: "R", type: "remote-candidate", candidateType: "relay", protocol: "udp" };
const video = { id: "V", type: "inbound-rtp", kind: "video", framesPerSecond: 15, packetsLost: 3 };
const pair = (fields: Record<string, unknown>) => ({ id: "P", type: "candidate-pair", localCandidateId: "L", remoteCandidateId: "R", currentRoundTripTime: 0.0236, ...fields });

describe("connection statistics", () => {
  it("reads route, protocol, round trip and video figures from the succeeded pair", () => {
    expect(connectionStatsFrom([local, remote, video, pair({ nominated: true, state: "succeeded" })])).toEqual({
      route: "relay",
      protocol: "UDP",
      roundTripTimeMs: 24,
      inboundBitrateKbps: null,
      framesPerSecond: 15,
      packetsLost: 3,
    });
  });

  it("before a pair succeeds only the video figures are known", () => {
    expect(connectionStatsFrom([local, remote, video, pair({ nominated: true, state: "in-progress" })])).toMatchObject({
      route: null,
      protocol: null,
      roundTripTimeMs: null,
      framesPerSecond: 15,
    });
  });

  it("the log's selected pair carries candidate types only, unknown where missing", () => {
    expect(selectedCandidatePair([local, pair({ selected: true })])).toEqual({
      local: { candidate_type: "host", protocol: "udp" },
      remote: { candidate_type: "unknown", protocol: "unknown" },
    });
    expect(selectedCandidatePair([local, remote, pair({ nominated: true, state: "waiting" })])).toBeNull();
  });
});

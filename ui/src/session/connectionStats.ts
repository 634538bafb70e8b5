// Figures drawn from a peer connection's statistics report.
export interface ConnectionStats {
  route: string | null;
  protocol: string | null;
  roundTripTimeMs: number | null;
  inboundBitrateKbps: null;
  framesPerSecond: number | null;
  packetsLost: number | null;
}

export const emptyConnectionStats: Readonly<ConnectionStats> = Object.freeze({
  route: null,
  protocol: null,
  roundTripTimeMs: null,
  inboundBitrateKbps: null,
  framesPerSecond: null,
  packetsLost: null,
});

type StatsEntry = Record<string, unknown> & { id?: unknown; type?: unknown };

const text = (value: unknown) => (typeof value === "string" ? value : null);
const number = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : null);

export function statsEntries(report: { forEach(callback: (entry: StatsEntry) => void): void }): StatsEntry[] {
  const entries: StatsEntry[] = [];
  report.forEach((entry) => entries.push(entry));
  return entries;
}

const byId = (entries: StatsEntry[], id: unknown) => (typeof id === "string" ? entries.find((entry) => entry.id === id) : undefined);

export function connectionStatsFrom(entries: StatsEntry[]): ConnectionStats {
  const pair = entries.find(
    (entry) => entry.type === "candidate-pair" && (entry.selected === true || entry.nominated === true) && entry.state === "succeeded",
  );
  const video = entries.find((entry) => entry.type === "inbound-rtp" && (entry.kind === "video" || entry.mediaType === "video"));
  const remote = byId(entries, pair?.remoteCandidateId);
  const rtt = number(pair?.currentRoundTripTime);
  return {
    route: text(remote?.candidateType),
    protocol: text(remote?.protocol)?.toUpperCase() ?? null,
    roundTripTimeMs: rtt === null ? null : Math.round(rtt * 1000),
    inboundBitrateKbps: null,
    framesPerSecond: number(video?.framesPerSecond),
    packetsLost: number(video?.packetsLost),
  };
}

export interface SelectedPair {
  local: { candidate_type: string; protocol: string };
  remote: { candidate_type: string; protocol: string };
}

// The pair ICE settled on, for the runtime log: candidate types and protocols only.
export function selectedCandidatePair(entries: StatsEntry[]): SelectedPair | null {
  const pair = entries.find(
    (entry) => entry.type === "candidate-pair" && (entry.selected === true || (entry.nominated === true && entry.state === "succeeded")),
  );
  if (!pair) return null;
  const describe = (candidate: StatsEntry | undefined) => ({
    candidate_type: text(candidate?.candidateType) ?? "unknown",
    protocol: text(candidate?.protocol) ?? "unknown",
  });
  return { local: describe(byId(entries, pair.localCandidateId)), remote: describe(byId(entries, pair.remoteCandidateId)) };
}

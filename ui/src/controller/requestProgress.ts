// What one answer of the outgoing-request poll means for the waiting window.

export interface OutgoingRequest {
  request_id: string;
  status: string;
  session_id?: string | null;
  expires_at?: string | null;
}

export type PollOutcome =
  | { kind: "none" }
  | { kind: "approved"; sessionId: string }
  | { kind: "closed"; message: string };

const CLOSED_STATUSES: ReadonlySet<string> = new Set(["declined", "expired", "cancelled", "failed"]);

export function readRequestProgress(entry: OutgoingRequest | undefined): PollOutcome {
  if (!entry) return { kind: "none" };
  if (entry.status === "approved" && entry.session_id) return { kind: "approved", sessionId: entry.session_id };
  if (CLOSED_STATUSES.has(entry.status)) return { kind: "closed", message: `Connection request ${entry.status}.` };
  return { kind: "none" };
}

// The WebRTC configuration of a session and the classification of its ICE candidates.
import { storageKeys } from "../core/storageKeys";

// An ICE server as the signalling ticket gives it: absent secrets are null.
export interface TicketIceServer {
  urls: string | string[];
  username?: string | null;
  credential?: string | null;
}

export interface IceServer {
  urls: string | string[];
  username?: string;
  credential?: string;
}

export interface TurnEntry {
  urls: string[];
  username?: string;
  credential?: string;
}

export interface BrenvolyRtcConfiguration {
  iceServers: IceServer[];
  bundlePolicy: "max-bundle";
  iceCandidatePoolSize: number;
}

export interface IceServerSummary {
  urls: string[];
  hasUsername: boolean;
  hasCredential: boolean;
  hasTurn: boolean;
  hasStun: boolean;
}

export type CandidateType = "relay" | "srflx" | "host" | "tcp" | "unknown";
export type CandidateProtocol = "udp" | "tcp" | "unknown";

export interface IceDiagnostics {
  localCandidateTypes: Set<CandidateType>;
  remoteCandidateTypes: Set<CandidateType>;
  relayCandidateSeen: boolean;
  gatheringState: string;
  iceState: string;
  peerState: string;
}

// Build-time settings. A TURN credential is never built into the script: it comes from the
// machine's own setting or from the signalling ticket.
const buildTime = {
  stunHost: import.meta.env.VITE_BRENVOLY_STUN_HOST?.trim() || "stun.l.google.com",
  turnUrls: import.meta.env.VITE_BRENVOLY_TURN_URLS?.trim() ?? "",
  turnUsername: import.meta.env.VITE_BRENVOLY_TURN_USERNAME?.trim() ?? "",
};

function localSetting(key: string): string {
  try {
    return globalThis.localStorage?.getItem(key)?.trim() ?? "";
  } catch {
    return "";
  }
}

function splitUrls(text: string): string[] {
  return text
    .split(/[\n,;]/)
    .map((piece) => piece.trim())
    .filter(Boolean);
}

export function readTurnSettings(): TurnEntry | null {
  const local = splitUrls(localSetting(storageKeys.turnUrls));
  const urls = local.length ? local : splitUrls(buildTime.turnUrls);
  if (!urls.length) return null;
  const username = localSetting(storageKeys.turnUsername) || buildTime.turnUsername;
  const credential = localSetting(storageKeys.turnCredential);
  return { urls, ...(username && { username }), ...(credential && { credential }) };
}

// The browser would turn a null user name into the text "null"; an absent one is left out.
function fromTicket({ urls, username, credential }: TicketIceServer): IceServer {
  return { urls, ...(typeof username === "string" && { username }), ...(typeof credential === "string" && { credential }) };
}

export function getBrenvolyRtcConfiguration(ticketServers: TicketIceServer[] = []): BrenvolyRtcConfiguration {
  const turn = readTurnSettings();
  return {
    iceServers: [{ urls: `stun:${buildTime.stunHost}:19302` }, ...(turn ? [turn] : []), ...ticketServers.map(fromTicket)],
    bundlePolicy: "max-bundle",
    iceCandidatePoolSize: 2,
  };
}

export function summarizeBrenvolyIceServers(configuration: { iceServers?: IceServer[] }): IceServerSummary[] {
  return (configuration.iceServers ?? []).map((server) => {
    const urls = Array.isArray(server.urls) ? server.urls : [server.urls];
    const startsWith = (...schemes: string[]) => urls.some((url) => schemes.some((scheme) => String(url).startsWith(scheme)));
    return {
      urls,
      hasUsername: Boolean(server.username),
      hasCredential: Boolean(server.credential),
      hasTurn: startsWith("turn:", "turns:"),
      hasStun: startsWith("stun:", "stuns:"),
    };
  });
}

export function classifyIceCandidate(text: string): CandidateType {
  if (text.includes(" typ relay ")) return "relay";
  if (text.includes(" typ srflx ")) return "srflx";
  if (text.includes(" typ host ")) return "host";
  if (text.includes(" tcp ")) return "tcp";
  return "unknown";
}

export function candidateProtocolFromText(text: string): CandidateProtocol {
  if (text.includes(" udp ")) return "udp";
  if (text.includes(" tcp ")) return "tcp";
  return "unknown";
}

export function getIceCandidateText(candidate: unknown): string {
  const text = typeof candidate === "object" && candidate !== null ? (candidate as { candidate?: unknown }).candidate : undefined;
  return typeof text === "string" ? text : "";
}

export function createBrenvolyIceDiagnostics(): IceDiagnostics {
  return {
    localCandidateTypes: new Set(),
    remoteCandidateTypes: new Set(),
    relayCandidateSeen: false,
    gatheringState: "new",
    iceState: "new",
    peerState: "new",
  };
}

export function trace(event: string): void {
  console.info(`REMOTE_TRACE ${event}`);
}

export interface CandidateErrorFields {
  url?: string | null;
  errorCode?: number;
  errorText?: string;
}

// What a candidate error may tell the runtime log: the failing server's scheme and the error,
// never a local address, port or server URL.
export function candidateErrorDetails(error: CandidateErrorFields): Record<string, unknown> {
  return { url_scheme: urlScheme(error.url), error_code: error.errorCode ?? null, error_text: error.errorText ?? null };
}

function urlScheme(url: string | null | undefined): string {
  const match = url ? /^([a-z][a-z0-9+.-]*:)/i.exec(url) : null;
  return match ? match[1]!.toLowerCase() : "unknown";
}

// The ICE helpers on each window's global object, for looking into a session from the console.
import {
  candidateProtocolFromText,
  classifyIceCandidate,
  createBrenvolyIceDiagnostics,
  getBrenvolyRtcConfiguration,
  getIceCandidateText,
  summarizeBrenvolyIceServers,
  trace,
} from "./ice";

Object.assign(window, {
  getBrenvolyRtcConfiguration,
  classifyIceCandidate,
  createBrenvolyIceDiagnostics,
  summarizeBrenvolyIceServers,
  getIceCandidateText,
  candidateProtocolFromText,
  trace,
});

import { describe, expect, it } from "vitest";
import { initialRemoteStatus, remoteSessionTransitions } from "./RemoteSessionProvider";

describe("the remote session store", () => {
  const busy = {
    sessionRevision: 3,
    resetRevision: 1,
    status: { api: "connected", signaling: "peer-connected", transport: "available", relay: "connected" } as const,
  };

  it("updateStatus merges only the given fields", () => {
    const next = remoteSessionTransitions.updateStatus({ sessionRevision: 0, resetRevision: 0, status: initialRemoteStatus }, { api: "connected" });
    expect(next.status).toEqual({ api: "connected", signaling: "idle", transport: "idle", relay: "unknown" });
  });

  it("resetRemoteState raises both revisions and idles signalling and transport only", () => {
    expect(remoteSessionTransitions.resetRemoteState(busy)).toEqual({
      sessionRevision: 4,
      resetRevision: 2,
      status: { api: "connected", signaling: "idle", transport: "idle", relay: "connected" },
    });
  });

  it("refreshSessions raises the session revision alone", () => {
    expect(remoteSessionTransitions.refreshSessions(busy)).toEqual({ ...busy, sessionRevision: 4 });
  });
});

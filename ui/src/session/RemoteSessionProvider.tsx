import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";

export interface RemoteStatus {
  api: "unknown" | "connected" | "unavailable";
  signaling: "idle" | "connecting" | "available" | "waiting-peer" | "peer-connected" | "failed";
  transport: "idle" | "connecting" | "available" | "unavailable";
  relay: "unknown" | "connected" | "unavailable";
}

export interface RemoteSessionValue {
  sessionRevision: number;
  resetRevision: number;
  status: RemoteStatus;
  refreshSessions(): void;
  resetRemoteState(): void;
  updateStatus(change: Partial<RemoteStatus>): void;
}

export const initialRemoteStatus: RemoteStatus = { api: "unknown", signaling: "idle", transport: "idle", relay: "unknown" };

interface SessionState {
  sessionRevision: number;
  resetRevision: number;
  status: RemoteStatus;
}

// Pure transitions of the store, kept apart so they can be checked without rendering.
export const remoteSessionTransitions = {
  refreshSessions: (state: SessionState): SessionState => ({ ...state, sessionRevision: state.sessionRevision + 1 }),
  resetRemoteState: (state: SessionState): SessionState => ({
    sessionRevision: state.sessionRevision + 1,
    resetRevision: state.resetRevision + 1,
    status: { ...state.status, signaling: "idle", transport: "idle" },
  }),
  updateStatus: (state: SessionState, change: Partial<RemoteStatus>): SessionState => ({
    ...state,
    status: { ...state.status, ...change },
  }),
};

const RemoteSessionContext = createContext<RemoteSessionValue | null>(null);

export function RemoteSessionProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<SessionState>({ sessionRevision: 0, resetRevision: 0, status: initialRemoteStatus });
  const refreshSessions = useCallback(() => setState(remoteSessionTransitions.refreshSessions), []);
  const resetRemoteState = useCallback(() => setState(remoteSessionTransitions.resetRemoteState), []);
  const updateStatus = useCallback(
    (change: Partial<RemoteStatus>) => setState((current) => remoteSessionTransitions.updateStatus(current, change)),
    [],
  );
  const value = useMemo(
    () => ({ ...state, refreshSessions, resetRemoteState, updateStatus }),
    [state, refreshSessions, resetRemoteState, updateStatus],
  );
  return <RemoteSessionContext.Provider value={value}>{children}</RemoteSessionContext.Provider>;
}

export function useRemoteSession(): RemoteSessionValue {
  const value = useContext(RemoteSessionContext);
  if (!value) throw new Error("useRemoteSession must be used within RemoteSessionProvider");
  return value;
}

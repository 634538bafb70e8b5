// The account's sessions with this device's role in each; loaded at mount, on every new session
// revision and on request. The last load to answer sets the list.

import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../../core/bridge";
import { buildSessionRoles, type ConnectionRequestRecord, type RemoteSessionRecord, type SessionRole } from "./sessionRoles";

export const historyFailedText = "Session history could not be loaded.";

export function useSessionHistory(thisDeviceId: string | null, sessionRevision: number) {
  const [sessions, setSessions] = useState<RemoteSessionRecord[]>([]);
  const [roles, setRoles] = useState<Map<string, SessionRole>>(new Map());
  const [error, setError] = useState("");
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Answers the loaded sessions, or null when the load failed.
  const load = useCallback(async (): Promise<RemoteSessionRecord[] | null> => {
    setError("");
    try {
      const [loaded, incoming, outgoing] = await Promise.all([
        invoke<RemoteSessionRecord[]>("remote_sessions"),
        invoke<ConnectionRequestRecord[]>("remote_requests", { incoming: true }),
        invoke<ConnectionRequestRecord[]>("remote_requests", { incoming: false }),
      ]);
      if (mounted.current) {
        setRoles(buildSessionRoles(incoming, outgoing, thisDeviceId));
        setSessions(loaded);
      }
      return loaded;
    } catch {
      if (mounted.current) setError(historyFailedText);
      return null;
    }
  }, [thisDeviceId]);

  useEffect(() => {
    void load();
  }, [load, sessionRevision]);

  return { sessions, roles, error, setError, load };
}

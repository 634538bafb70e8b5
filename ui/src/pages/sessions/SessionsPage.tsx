import { useState } from "react";
import { useAuth } from "../../auth/AuthProvider";
import { invoke } from "../../core/bridge";
import { CircleCheckIcon } from "../../core/icons";
import { useRemoteSession } from "../../session/RemoteSessionProvider";
import { ManagementHeading } from "../management/ManagementHeading";
import { EndSessionDialog } from "./EndSessionDialog";
import { SessionRow } from "./SessionRow";
import { endConfirmedByReload, endFailureMessage, isPendingStatus, type RemoteSessionRecord } from "./sessionRoles";
import { useSessionHistory } from "./useSessionHistory";

const notOursText = "This session belongs to another registered device. End it from that participating device.";

export function SessionsPage() {
  const thisDeviceId = useAuth().snapshot?.device?.deviceId ?? null;
  const { sessionRevision, refreshSessions, resetRemoteState } = useRemoteSession();
  const { sessions, roles, error, setError, load } = useSessionHistory(thisDeviceId, sessionRevision);
  const [notice, setNotice] = useState("");
  const [awaiting, setAwaiting] = useState<RemoteSessionRecord | null>(null);
  const [busy, setBusy] = useState(false);

  const finish = (pending: boolean) => {
    setAwaiting(null);
    setNotice(pending ? "Connection cancelled" : "Remote session ended");
    resetRemoteState();
    refreshSessions();
  };

  const confirmEnd = async () => {
    if (!awaiting || busy) return;
    const role = roles.get(awaiting.session_id);
    if (!role?.canTerminate) {
      setAwaiting(null);
      setError(notOursText);
      return;
    }
    setBusy(true);
    setError("");
    setNotice("");
    const pending = isPendingStatus(awaiting.status);
    try {
      await invoke("remote_session_disconnect", { sessionId: awaiting.session_id, endReason: role.endReason });
      finish(pending);
    } catch (failure) {
      const reloaded = await load();
      if (endConfirmedByReload(reloaded, awaiting.session_id)) finish(pending);
      else setError(endFailureMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="workspace-panel">
      <div className="management-page">
        <ManagementHeading
          eyebrow="REMOTE ACTIVITY"
          title="Sessions"
          description="Verified remote access from this account."
          action={
            <button type="button" className="secondary-session-action" onClick={() => void load()}>
              Refresh
            </button>
          }
        />
        {error && <div className="inline-message error-message">{error}</div>}
        {notice && (
          <div className="inline-message success-message">
            <CircleCheckIcon size={15} />
            {notice}
          </div>
        )}
        {sessions.length > 0 && (
          <div className="session-list">
            {sessions.map((session) => (
              <SessionRow key={session.session_id} session={session} role={roles.get(session.session_id)} onEnd={() => setAwaiting(session)} />
            ))}
          </div>
        )}
        {sessions.length === 0 && !error && <div className="empty-list">No verified remote sessions yet.</div>}
      </div>
      {awaiting && (
        <EndSessionDialog
          busy={busy}
          pending={isPendingStatus(awaiting.status)}
          onCancel={() => {
            if (!busy) setAwaiting(null);
          }}
          onConfirm={() => void confirmEnd()}
        />
      )}
    </section>
  );
}

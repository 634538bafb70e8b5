import { ClockIcon } from "../../core/icons";
import { localDateTime } from "../management/localDateTime";
import { endableStatuses, isPendingStatus, sessionStatusLabel, type RemoteSessionRecord, type SessionRole } from "./sessionRoles";

export function SessionRow({ session, role, onEnd }: { session: RemoteSessionRecord; role: SessionRole | undefined; onEnd: () => void }) {
  const endable = endableStatuses.includes(session.status);
  return (
    <article className="session-row">
      <div className="session-row-primary">
        <strong>{role?.name ?? "Remote Brenvoly participant"}</strong>
        <span>
          {role?.role ?? "Participant"} · {session.mode}
        </span>
      </div>
      <div>
        <span className="session-field-label">Status</span>
        <strong className={`status-text status-${session.status}`}>{sessionStatusLabel(session.status)}</strong>
      </div>
      <div>
        <span className="session-field-label">Started</span>
        <strong>
          <ClockIcon size={13} />
          {localDateTime(session.started_at || session.created_at)}
        </strong>
      </div>
      {endable && role?.canTerminate && (
        <button type="button" className="danger-button compact-danger" onClick={onEnd}>
          {isPendingStatus(session.status) ? "Cancel connection" : "End session"}
        </button>
      )}
      {endable && !role?.canTerminate && <span className="session-device-note">Manage on participant device</span>}
    </article>
  );
}

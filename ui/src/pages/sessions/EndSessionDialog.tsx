import { CloseIcon } from "../../core/icons";

export function EndSessionDialog({ busy, pending, onCancel, onConfirm }: { busy: boolean; pending: boolean; onCancel: () => void; onConfirm: () => void }) {
  const confirmLabel = busy ? (pending ? "Cancelling…" : "Ending…") : pending ? "Cancel connection" : "End session";
  return (
    <div className="dialog-backdrop">
      <section className="confirmation-dialog" role="dialog" aria-modal="true" aria-labelledby="end-title">
        <button type="button" className="dialog-close" aria-label="Close" disabled={busy} onClick={onCancel}>
          <CloseIcon size={17} />
        </button>
        <h2 id="end-title">{pending ? "Cancel this connection?" : "End this remote session?"}</h2>
        <p>{pending ? "The connection will be cancelled." : "Remote input and screen transport will stop immediately."}</p>
        <div className="dialog-actions">
          <button type="button" disabled={busy} onClick={onCancel}>
            Keep session
          </button>
          <button type="button" className="danger-button" disabled={busy} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </section>
    </div>
  );
}

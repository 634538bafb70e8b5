import type { ReactNode } from "react";
import { AlertTriangleIcon, SendIcon } from "../core/icons";

export function RemoteHomeScreen({ children }: { children: ReactNode }) {
  return <div className="remote-state-screen remote-home-screen">{children}</div>;
}

export function RemoteProgressScreen({ title, detail, onCancel }: { title: string; detail: string; onCancel: () => void }) {
  return (
    <section className="remote-state-screen centered-state-screen" aria-live="polite">
      <div className="state-symbol">
        <SendIcon size={28} />
      </div>
      <span className="eyebrow">REMOTE ACCESS</span>
      <h2>{title}</h2>
      <p>{detail}</p>
      <button type="button" className="secondary-session-action" onClick={onCancel}>
        Cancel
      </button>
    </section>
  );
}

export function RemoteFailureScreen({ explanation, onRetry, onBack }: { explanation: string; onRetry: () => void; onBack: () => void }) {
  return (
    <section className="remote-state-screen centered-state-screen failure-state-screen" role="alert">
      <div className="state-symbol failure">
        <AlertTriangleIcon size={30} />
      </div>
      <span className="eyebrow">CONNECTION ENDED</span>
      <h2>Connection failed</h2>
      <p>{explanation}</p>
      <div className="state-actions">
        <button type="button" className="primary-connect" onClick={onRetry}>
          Retry
        </button>
        <button type="button" className="secondary-session-action" onClick={onBack}>
          Back to Remote Access
        </button>
      </div>
    </section>
  );
}

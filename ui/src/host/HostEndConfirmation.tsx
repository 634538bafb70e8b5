import { useState } from "react";
import { invoke } from "../core/bridge";
import { closeHostEndConfirmation, closeHostSessionIndicator } from "../core/windowManager";
import { windowLabels } from "../core/windowLabels";
import { readWindowPayload } from "../core/windowPayloads";
import { endReasonForRole } from "../session/endReasons";

export function HostEndConfirmation() {
  const payload = readWindowPayload(windowLabels.hostEndConfirmation);
  const [busy, setBusy] = useState(false);
  const [errorText, setErrorText] = useState("");

  const endSession = async () => {
    if (!payload || busy) return;
    setBusy(true);
    setErrorText("");
    try {
      await invoke("remote_session_disconnect", { sessionId: payload.sessionId, endReason: endReasonForRole("host") });
    } catch {
      setErrorText("The session could not be ended. Try again.");
      setBusy(false);
      return;
    }
    // The session has ended: a window that fails to close does not make that a failure. This
    // window closes last, since nothing runs here after that.
    await closeHostSessionIndicator().catch(() => undefined);
    await closeHostEndConfirmation().catch(() => undefined);
  };

  return (
    <main className="remote-runtime-root host-confirm-runtime">
      <h1>End remote session?</h1>
      <p>{"Remote screen sharing and input will stop immediately." + (errorText ? ` ${errorText}` : "")}</p>
      <div className="host-confirm-actions">
        <button type="button" className="remote-runtime-button" disabled={busy} onClick={() => void closeHostEndConfirmation().catch(() => undefined)}>
          Keep session
        </button>
        <button type="button" className="remote-runtime-button danger" disabled={busy} onClick={() => void endSession()}>
          End session
        </button>
      </div>
    </main>
  );
}

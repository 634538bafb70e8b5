// This device's access code on the Remote Control page: first load, generation, countdown.

import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../../core/bridge";
import { withTimeout } from "../../core/timing";
import { generateFailureOutcome, generateTimeoutText, statusFailureOutcome, statusTimeoutText } from "./accessCodeFailure";
import { accessCodes } from "./accessCodeCache";
import { countdownTo, initialPanel, showing, tick, type AccessCodePanel, type PanelState } from "./accessCodePanel";

interface PasscodeReply {
  passcode: string;
  expires_at?: string | null;
}

const commandTimeoutMs = 12_000;

// `deviceId` is undefined while the device record loads and null when there is none.
export function useAccessCode(deviceId: string | null | undefined) {
  const [panel, setPanel] = useState<PanelState>(initialPanel);
  const held = useRef(panel);
  held.current = panel;
  const mounted = useRef(true);
  const generation = useRef<Promise<void> | null>(null);

  const update = useCallback((change: (panel: PanelState) => PanelState) => {
    if (mounted.current) setPanel(change);
  }, []);

  const generate = useCallback(
    (refresh: boolean): Promise<void> => {
      if (generation.current) return generation.current;
      if (!deviceId) return Promise.resolve();
      const run = async () => {
        const replacing = refresh && held.current.code !== "";
        if (replacing && !window.confirm("Generate a new access code? Your current code will stop working.")) return;
        update((panel) => ({ ...panel, message: "", state: replacing ? "refreshing" : "loading" }));
        try {
          const reply = await withTimeout(invoke<PasscodeReply>("remote_passcode_generate", { refresh }), commandTimeoutMs, generateTimeoutText);
          const expiresAt = reply.expires_at ?? null;
          accessCodes.remember(deviceId, { kind: "ready", passcode: reply.passcode, expires_at: expiresAt });
          update(() => showing(reply.passcode, expiresAt, Date.now()));
        } catch (failure) {
          const { message, offline } = generateFailureOutcome(failure);
          // A code still on screen stays usable; the failure then shows nothing.
          update((panel) => ({ ...panel, message, state: panel.code ? "ready" : offline ? "offline" : "error" }));
        }
      };
      generation.current = run().finally(() => {
        generation.current = null;
      });
      return generation.current;
    },
    [deviceId, update],
  );

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (deviceId === undefined) return;
    if (deviceId === null) {
      update((panel) => ({ ...panel, state: "error", message: "This device is not ready for secure access codes." }));
      return;
    }
    // An answer for a page that has gone, or for an earlier device record, changes nothing.
    let current = true;
    withTimeout(accessCodes.resolve(deviceId), commandTimeoutMs, statusTimeoutText).then(
      (resolution) => {
        if (!current) return;
        if (resolution.kind === "ready") {
          update(() => showing(resolution.passcode, resolution.expires_at, Date.now()));
        } else if (resolution.kind === "inactive") {
          accessCodes.forget(deviceId);
          void generate(false);
        } else {
          const message = "An active access code exists but could not be restored. Refresh it to display a new code.";
          update(() => ({ state: "error", code: "", message, ...countdownTo(resolution.expires_at, Date.now()) }));
        }
      },
      (failure: unknown) => {
        if (!current) return;
        const { message, offline } = statusFailureOutcome(failure);
        update((panel) => ({ ...panel, message, state: offline ? "offline" : "error" }));
      },
    );
    return () => {
      current = false;
    };
  }, [deviceId, generate, update]);

  useEffect(() => {
    const timer = window.setInterval(() => setPanel((panel) => tick(panel, Date.now())), 1000);
    return () => window.clearInterval(timer);
  }, []);

  const shown: AccessCodePanel = panel;
  return { panel: shown, generate };
}

// The connect form: partner ID, access code and connection type; Connect checks them,
// remembers the target and opens the controller's session window.

import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../../core/bridge";
import { failureMessage } from "../../core/failures";
import { storageKeys } from "../../core/storageKeys";
import { windowLabels } from "../../core/windowLabels";
import { openControllerSessionWindow } from "../../core/windowManager";
import { removeWindowPayload } from "../../core/windowPayloads";
import type { RemoteStatus } from "../../session/RemoteSessionProvider";
import { controllerPayload, type ConnectionType } from "./controllerPayload";
import { formatPartnerId } from "../../core/displayFormats";
import { checkConnectInput, formatAccessCodeInput, parseRecentPartnerIds } from "./partnerInput";

export type ConnectState = "idle" | "looking-up-device" | "failed";

interface RememberedTarget {
  partnerId: string;
  passcode: string;
}

function readRecentPartnerIds(): string[] {
  const key = storageKeys.recentPartnerIds;
  const entries = parseRecentPartnerIds(window.localStorage.getItem(key));
  if (entries === null) window.localStorage.removeItem(key);
  return entries ?? [];
}

export function useConnectForm(thisDeviceId: string | null, resetRevision: number, updateStatus: (change: Partial<RemoteStatus>) => void) {
  const [partner, setPartner] = useState("");
  const [accessCode, setAccessCode] = useState("");
  const [mode, setMode] = useState<ConnectionType>("desktop");
  const [requestControl, setRequestControl] = useState(false);
  const [recentPartners] = useState(readRecentPartnerIds);
  const [connectState, setConnectState] = useState<ConnectState>("idle");
  const [connectError, setConnectError] = useState("");
  const [checkMessage, setCheckMessage] = useState("");
  const userEdited = useRef(false);
  const lookingUp = useRef(false);
  const mounted = useRef(true);

  const toIdle = useCallback(() => {
    lookingUp.current = false;
    setConnectState("idle");
    setConnectError("");
    setCheckMessage("");
  }, []);

  useEffect(() => {
    mounted.current = true;
    invoke<RememberedTarget>("remote_target_remembered").then(
      (target) => {
        if (!mounted.current || userEdited.current) return;
        if (target.partnerId) setPartner(formatPartnerId(target.partnerId));
        if (target.passcode) setAccessCode(formatAccessCodeInput(target.passcode));
      },
      () => undefined,
    );
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (resetRevision > 0) toIdle();
  }, [resetRevision, toIdle]);

  const typePartner = (text: string) => {
    userEdited.current = true;
    setPartner(formatPartnerId(text));
    toIdle();
  };

  const typeAccessCode = (text: string) => {
    userEdited.current = true;
    setAccessCode(formatAccessCodeInput(text));
  };

  const connect = () => {
    if (lookingUp.current) return;
    lookingUp.current = true;
    setConnectError("");
    setCheckMessage("");
    setConnectState("looking-up-device");
    const check = checkConnectInput(partner, accessCode, thisDeviceId);
    if (!check.ok) {
      lookingUp.current = false;
      setCheckMessage(check.message);
      if (check.clearPartner) setPartner("");
      setConnectState("failed");
      return;
    }
    invoke("remote_target_remember", { partnerId: check.partnerId, passcode: check.accessCode }).catch(() => undefined);
    openControllerSessionWindow(controllerPayload(thisDeviceId, check.partnerId, check.accessCode, mode, requestControl)).then(
      () => {
        if (mounted.current) toIdle();
      },
      (failure: unknown) => {
        // No window will take the hand-over, so the partner's code leaves local storage now.
        removeWindowPayload(windowLabels.controllerSession);
        if (!mounted.current) return;
        lookingUp.current = false;
        setConnectError(failureMessage(failure, "The controller session window could not be opened."));
        setAccessCode("");
        setConnectState("failed");
      },
    );
  };

  const cancel = () => {
    setAccessCode("");
    updateStatus({ signaling: "idle", transport: "idle" });
    toIdle();
    invoke("cancel_connection_request").catch(() => undefined);
  };

  const back = () => {
    setAccessCode("");
    toIdle();
  };

  const pickRecent = (entry: string) => {
    userEdited.current = true;
    setPartner(entry);
    toIdle();
  };

  return {
    fields: { partner, accessCode, mode, requestControl, recentPartners },
    setMode,
    setRequestControl,
    typePartner,
    typeAccessCode,
    pickRecent,
    connect,
    cancel,
    retry: toIdle,
    back,
    connectState,
    failureText: connectError || checkMessage || "The secure connection could not be completed.",
  };
}

// The settings record as the page holds it: loaded once per visit, saved whole at each change,
// and put back to the last confirmed record when a save fails.

import { useCallback, useEffect, useRef, useState } from "react";
import { invoke } from "../../core/bridge";
import { defaultRemoteSettings, savedStateLingerMs, withSwitch, type LiveSwitch, type RemoteSettings, type SaveState } from "./settingsModel";

export const settingsLoadFailedText = "Settings could not be loaded. Existing remote-access behaviour has not been changed.";

interface LocalDeviceInfo {
  appVersion: string;
}

export function useRemoteSettings() {
  const [shown, setShown] = useState<RemoteSettings>(defaultRemoteSettings);
  const confirmed = useRef<RemoteSettings>(defaultRemoteSettings);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState("");
  const [saveState, setSaveState] = useState<SaveState>("idle");
  const [version, setVersion] = useState("");
  const saveSequence = useRef(0);
  const loaded = useRef(false);
  const mounted = useRef(true);
  const lingerTimer = useRef<number | undefined>(undefined);

  useEffect(() => {
    mounted.current = true;
    invoke<RemoteSettings>("remote_settings_get").then(
      (settings) => {
        if (!mounted.current) return;
        confirmed.current = settings;
        setShown(settings);
        setLoadError("");
        setLoading(false);
        loaded.current = true;
      },
      () => {
        if (!mounted.current) return;
        setLoadError(settingsLoadFailedText);
        setLoading(false);
      },
    );
    invoke<LocalDeviceInfo>("get_local_device_info").then(
      (device) => {
        if (mounted.current) setVersion(device.appVersion);
      },
      () => {
        if (mounted.current) setVersion("Unavailable");
      },
    );
    return () => {
      mounted.current = false;
      window.clearTimeout(lingerTimer.current);
    };
  }, []);

  const change = useCallback(
    (key: LiveSwitch, value: boolean) => {
      if (!loaded.current) return;
      const next = withSwitch(shown, key, value);
      const restore = confirmed.current;
      const sequence = ++saveSequence.current;
      const isLatest = () => mounted.current && sequence === saveSequence.current;
      setShown(next);
      setSaveState("saving");
      window.clearTimeout(lingerTimer.current);
      invoke<RemoteSettings>("remote_settings_update", { settings: next }).then(
        (stored) => {
          if (!isLatest()) return;
          confirmed.current = stored;
          setShown(stored);
          setSaveState("saved");
          lingerTimer.current = window.setTimeout(() => setSaveState((state) => (state === "saved" ? "idle" : state)), savedStateLingerMs);
        },
        () => {
          if (!isLatest()) return;
          setShown(restore);
          setSaveState("failed");
        },
      );
    },
    [shown],
  );

  const switchesDisabled = loading || loadError !== "" || saveState === "saving";
  return { shown, loadError, saveState, version, switchesDisabled, change };
}

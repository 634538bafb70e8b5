// The contents of each settings category.

import { CheckIcon, LaptopIcon, MonitorCogIcon, ShieldCheckIcon } from "../../core/icons";
import { SettingsRow, SettingsSelect, SettingsSwitch } from "./SettingsControls";
import { accessRows, connectionRows, generalRows, permissionRows, type SettingsCategoryId, type SettingsRowSpec } from "./settingsCategories";
import { switchValue, type LiveSwitch, type RemoteSettings } from "./settingsModel";

interface SectionProps {
  settings: RemoteSettings;
  version: string;
  switchesDisabled: boolean;
  onSwitch: (key: LiveSwitch, value: boolean) => void;
}

const ignoreChange = () => undefined;

function SpecRows({ rows, settings, switchesDisabled, onSwitch }: SectionProps & { rows: readonly SettingsRowSpec[] }) {
  return (
    <>
      {rows.map(({ title, description, control }) => {
        if (control.type === "switch") {
          const switchControl = (
            <SettingsSwitch
              checked={switchValue(settings, control.setting)}
              disabled={switchesDisabled}
              label={control.label}
              onChange={(value) => onSwitch(control.setting, value)}
            />
          );
          return <SettingsRow key={title} title={title} description={description} control={switchControl} />;
        }
        const laterControl =
          control.type === "comingLaterSwitch" ? (
            <SettingsSwitch checked={settings[control.setting]} disabled label={control.label} onChange={ignoreChange} />
          ) : (
            <SettingsSelect value={settings[control.setting]} label={control.label} disabled options={control.options} onChange={ignoreChange} />
          );
        return <SettingsRow key={title} title={title} description={description} control={laterControl} unavailable />;
      })}
    </>
  );
}

function AccessStatus({ settings, switchesDisabled, onSwitch }: SectionProps) {
  const enabled = settings.remoteAccessEnabled;
  return (
    <div className={enabled ? "access-status enabled" : "access-status disabled"}>
      <span>
        <ShieldCheckIcon size={19} />
      </span>
      <div>
        <strong>{enabled ? "Remote access is available" : "Remote access is disabled"}</strong>
        <p>{enabled ? "This device can receive connection requests." : "New incoming requests will not be shown on this device."}</p>
      </div>
      <SettingsSwitch
        checked={enabled}
        disabled={switchesDisabled}
        label="Allow remote access to this device"
        onChange={(value) => onSwitch("remoteAccessEnabled", value)}
      />
    </div>
  );
}

function PrivacyRows({ version }: SectionProps) {
  return (
    <>
      <SettingsRow
        title="Session transparency"
        description="Every current incoming request requires visible host approval."
        control={
          <span className="settings-value verified">
            <CheckIcon size={14} />
            Required
          </span>
        }
      />
      <SettingsRow
        title="Credential protection"
        description="Account credentials remain protected by the system keyring."
        control={
          <span className="settings-value">
            <ShieldCheckIcon size={15} />
            Protected
          </span>
        }
      />
      <SettingsRow
        title="Application version"
        description="Include this version when requesting support."
        control={
          <span className="settings-value">
            <LaptopIcon size={15} />
            {version || "Loading…"}
          </span>
        }
      />
    </>
  );
}

export function SettingsSection({ category, ...props }: SectionProps & { category: SettingsCategoryId }) {
  return (
    <div className="settings-section">
      {category === "general" && <SpecRows rows={generalRows} {...props} />}
      {category === "access" && (
        <>
          <AccessStatus {...props} />
          <SpecRows rows={accessRows} {...props} />
        </>
      )}
      {category === "permissions" && <SpecRows rows={permissionRows} {...props} />}
      {category === "connection" && (
        <>
          <SpecRows rows={connectionRows} {...props} />
          <div className="settings-truth-note">
            <MonitorCogIcon size={16} />
            <span>These preferences remain unavailable until session-level quality support completes transport validation.</span>
          </div>
        </>
      )}
      {category === "privacy" && <PrivacyRows {...props} />}
    </div>
  );
}

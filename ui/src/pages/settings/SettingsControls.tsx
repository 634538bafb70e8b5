// The three building blocks of the settings rows.

import type { ReactNode } from "react";

export function SettingsSwitch({
  checked,
  disabled,
  label,
  onChange,
}: {
  checked: boolean;
  disabled: boolean;
  label: string;
  onChange: (checked: boolean) => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      className={checked ? "settings-switch active" : "settings-switch"}
      disabled={disabled}
      onClick={() => onChange(!checked)}
    >
      <span />
    </button>
  );
}

export function SettingsRow({
  title,
  description,
  control,
  unavailable = false,
}: {
  title: string;
  description: string;
  control: ReactNode;
  unavailable?: boolean;
}) {
  return (
    <div className={unavailable ? "settings-row unavailable" : "settings-row"}>
      <div className="settings-row-copy">
        <div className="settings-row-title">
          {title}
          {unavailable && <span>Coming later</span>}
        </div>
        <p>{description}</p>
      </div>
      <div className="settings-row-control">{control}</div>
    </div>
  );
}

export function SettingsSelect({
  value,
  label,
  disabled,
  options,
  onChange,
}: {
  value: string;
  label: string;
  disabled: boolean;
  options: readonly { value: string; label: string }[];
  onChange: (value: string) => void;
}) {
  return (
    <select aria-label={label} value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {option.label}
        </option>
      ))}
    </select>
  );
}

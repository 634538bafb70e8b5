import { useState } from "react";
import { CheckIcon, ChevronRightIcon, RotateCcwIcon } from "../../core/icons";
import { SettingsSection } from "./SettingsSections";
import { settingsCategories, type SettingsCategoryId } from "./settingsCategories";
import type { SaveState } from "./settingsModel";
import { useRemoteSettings } from "./useRemoteSettings";

function SaveIndicator({ state }: { state: SaveState }) {
  return (
    <div className={`settings-save-state ${state}`} aria-live="polite">
      {state === "saving" && "Saving…"}
      {state === "saved" && (
        <>
          <CheckIcon size={14} />
          Saved
        </>
      )}
      {state === "failed" && "Could not save"}
    </div>
  );
}

export function SettingsPage() {
  const [categoryId, setCategoryId] = useState<SettingsCategoryId>("general");
  const { shown, loadError, saveState, version, switchesDisabled, change } = useRemoteSettings();
  const category = settingsCategories.find((candidate) => candidate.id === categoryId) ?? settingsCategories[0]!;

  return (
    <section className="settings-workspace">
      <aside className="settings-category-rail">
        <header>
          <span className="eyebrow">APPLICATION</span>
          <h2>Settings</h2>
          <p>Remote access, security and application preferences.</p>
        </header>
        <nav aria-label="Settings categories">
          {settingsCategories.map((entry) => (
            <button key={entry.id} type="button" className={entry.id === categoryId ? "active" : undefined} onClick={() => setCategoryId(entry.id)}>
              <entry.icon size={17} />
              <span>
                <strong>{entry.label}</strong>
                <small>{entry.description}</small>
              </span>
              <ChevronRightIcon size={14} />
            </button>
          ))}
        </nav>
      </aside>
      <div className="settings-content">
        <header className="settings-content-heading">
          <div>
            <span className="eyebrow">BRENVOLY REMOTE</span>
            <h2>{category.label}</h2>
            <p>{category.description}</p>
          </div>
          <SaveIndicator state={saveState} />
        </header>
        {loadError ? (
          <div className="settings-error" role="alert">
            <span>{loadError}</span>
            <button type="button" onClick={() => window.location.reload()}>
              <RotateCcwIcon size={14} />
              Retry
            </button>
          </div>
        ) : (
          <SettingsSection category={categoryId} settings={shown} version={version} switchesDisabled={switchesDisabled} onSwitch={change} />
        )}
      </div>
    </section>
  );
}

import { MonitorIcon, ShieldCheckIcon } from "../core/icons";

export function ScreenSharingPage() {
  return (
    <section className="workspace-panel">
      <div className="utility-page">
        <div className="utility-icon">
          <MonitorIcon size={30} />
        </div>
        <span className="eyebrow">SCREEN SHARING</span>
        <h2>Share this screen</h2>
        <p>
          Screen sharing starts only after another Brenvoly Remote device sends a request and you approve its permissions. QR
          pairing is not currently available.
        </p>
        <div className="truth-note">
          <ShieldCheckIcon size={17} />
          <span>Your device ID and one-time access code are available on Remote Control.</span>
        </div>
      </div>
    </section>
  );
}

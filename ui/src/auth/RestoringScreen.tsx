import { BrandMark } from "./BrandMark";

export function RestoringScreen() {
  return (
    <main className="auth-screen">
      <section className="auth-panel auth-restoring">
        <BrandMark />
        <div className="auth-spinner" aria-hidden="true" />
        <h1>Restoring your secure session</h1>
        <p>Checking the system keyring and reconnecting this device.</p>
      </section>
    </main>
  );
}

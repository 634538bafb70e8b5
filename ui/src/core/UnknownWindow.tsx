export function UnknownWindow({ label }: { label: string }) {
  return (
    <main className="remote-window-foundation">
      <section className="remote-window-foundation-surface">
        <div className="remote-window-foundation-copy">
          <h1>Unknown Brenvoly window</h1>
          <p>This application window could not be identified.</p>
          <code>{label}</code>
        </div>
      </section>
    </main>
  );
}

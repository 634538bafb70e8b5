export function MainWindow() {
  return (
    <main className="desktop-shell">
      <h1>Brenvoly Remote</h1>
    </main>
  );
}

// Stand-in until the page itself lands.
export function SettingsPage() {
  return <section className="workspace-panel" />;
}

// Stand-in until the page itself lands.
export function SessionsPage() {
  return <section className="workspace-panel" />;
}

// Stand-in until the page itself lands.
export function DevicesPage() {
  return <section className="workspace-panel" />;
}

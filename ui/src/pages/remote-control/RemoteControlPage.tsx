// Stand-in until the page itself lands.
export function RemoteControlPage() {
  return <section className="workspace-panel" />;
}

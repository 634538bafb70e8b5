// Every key the front end keeps in web storage. Local storage is shared by all windows;
// session storage belongs to one window.
export const storageKeys = {
  // local: JSON start payload of a window, written before the window is shown or created
  windowPayload: (label: string) => `brenvoly:remote-window-payload:${label}`,
  // session (main window): JSON {passcode, expires_at} fetched at sign-in, removed by its first read
  preloadedAccessCode: (deviceId: string) => `brenvoly-remote:preloaded-access-code:${deviceId}`,
  // local, read only: JSON list of recent partner IDs
  recentPartnerIds: "brenvoly-remote:recent-partner-ids",
  // local, read only: TURN settings
  turnUrls: "brenvoly.remote.turn.urls",
  turnUsername: "brenvoly.remote.turn.username",
  turnCredential: "brenvoly.remote.turn.credential",
} as const;

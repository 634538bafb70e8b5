// What the host's session indicator window reads at start, for tests that open it without a
// live session; `sessionId` names the session it shows (none by default).
export const indicatorPayload = (sessionId = "") => ({
  sessionId,
  currentDeviceId: "111222333",
  requestingDeviceId: "9998887770",
  targetDeviceId: "111222333",
  requesterName: "Anna Berg",
  requestingDeviceName: "Anna's laptop",
  mode: "desktop",
  permissions: ["screen_view"],
  startedAt: new Date().toISOString(),
});

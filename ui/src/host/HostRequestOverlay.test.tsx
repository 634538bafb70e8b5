// @vitest-environment happy-dom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { storageKeys } from "../core/storageKeys";

const calls: Array<[string, unknown]> = [];
vi.mock("../core/bridge", () => ({
  reportDiagnostic: () => undefined,
  invoke: async (command: string, args: unknown) => {
    calls.push([command, args]);
    if (command === "remote_settings_get") return { remoteAccessEnabled: true, screenView: true, remoteInput: true };
    if (command === "remote_request_approve") return { session_id: "session-9" };
    return null;
  },
}));
const openIndicator = vi.fn();
const closeOverlay = vi.fn(async () => undefined);
vi.mock("../core/windowManager", () => ({
  openHostSessionIndicator: (payload: unknown) => openIndicator(payload),
  closeHostRequestOverlay: () => closeOverlay(),
}));

const { HostRequestOverlay } = await import("./HostRequestOverlay");
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const request = {
  requestId: "request-9",
  currentDeviceId: "111222333",
  requestingDeviceId: "444555666",
  targetDeviceId: "111222333",
  requesterName: "Anna Berg",
  requestingDeviceName: "Anna's laptop",
  requestingPlatform: "linux",
  mode: "desktop",
  expiresAt: new Date(Date.now() + 60_000).toISOString(),
};

async function showOverlay(permissions: string[]) {
  localStorage.setItem(storageKeys.windowPayload("host-request-overlay"), JSON.stringify({ ...request, permissions }));
  const host = document.createElement("div");
  await act(async () => createRoot(host).render(<HostRequestOverlay />));
  return host;
}

const button = (host: HTMLElement, text: string) => [...host.querySelectorAll("button")].find((entry) => entry.textContent === text);

describe("the host's request overlay", () => {
  beforeEach(() => {
    calls.length = 0;
    openIndicator.mockReset();
    closeOverlay.mockClear();
  });

  it("ends an approved session whose indicator cannot be opened, and says so", async () => {
    openIndicator.mockRejectedValue("the window could not be created");
    const host = await showOverlay(["screen_view"]);
    await act(async () => button(host, "Accept")!.click());
    expect(calls).toContainEqual(["remote_session_disconnect", { sessionId: "session-9", endReason: "failure" }]);
    expect(host.querySelector(".host-request-error")?.textContent).toBe("The session could not be started.");
    expect(closeOverlay).not.toHaveBeenCalled();
  });

  it("closes itself once the indicator is open", async () => {
    openIndicator.mockResolvedValue({ label: "host-session-indicator" });
    const host = await showOverlay(["screen_view", "remote_input"]);
    await act(async () => button(host, "Accept")!.click());
    expect(openIndicator).toHaveBeenCalledWith(expect.objectContaining({ sessionId: "session-9", permissions: ["screen_view", "remote_input"] }));
    expect(calls.map(([command]) => command)).not.toContain("remote_session_disconnect");
    expect(closeOverlay).toHaveBeenCalled();
  });

  it("offers nothing to accept for a request that does not ask for the screen", async () => {
    const host = await showOverlay(["file_transfer"]);
    expect(button(host, "Accept")).toBeUndefined();
    expect(host.querySelector(".host-request-error")?.textContent).toMatch(/It was declined\.$/);
    await act(async () => button(host, "Close")!.click());
    expect(closeOverlay).toHaveBeenCalled();
  });
});

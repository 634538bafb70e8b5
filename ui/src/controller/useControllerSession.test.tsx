// @vitest-environment happy-dom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it, vi } from "vitest";
import { controllerSessionPayload } from "../core/windowPayloads.fixtures";

// A service whose access token runs out while the controller waits for the host's answer: the
// outgoing-request poll is refused until the sign-in is restored, and the host has declined.
let tokenExpired = true;
const restores = vi.fn();
vi.mock("../core/bridge", () => ({
  reportDiagnostic: () => undefined,
  currentWindowLabel: () => "controller-session",
  listen: async () => () => undefined,
  invoke: async (command: string) => {
    switch (command) {
      case "remote_lookup":
        return { may_request_connection: true, availability: "online" };
      case "remote_request_create":
        return { request_id: "request-7", expires_at: new Date(Date.now() + 60_000).toISOString() };
      case "auth_restore":
        restores();
        tokenExpired = false;
        return { authenticated: true };
      case "remote_requests":
        if (tokenExpired) throw { kind: "session_expired", message: "The session has expired." };
        return [{ request_id: "request-7", status: "declined" }];
      default:
        return null;
    }
  },
}));

const { useControllerSession } = await import("./useControllerSession");
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;


function Shown() {
  const { status, message } = useControllerSession(controllerSessionPayload);
  return <p>{`${status}: ${message}`}</p>;
}

describe("the controller's request poll", () => {
  it("renews the sign-in when the token ran out, and reads the host's answer", async () => {
    const host = document.createElement("div");
    const root = createRoot(host);
    await act(async () => root.render(<Shown />));
    await vi.waitFor(() => expect(host.textContent).toBe("failed: Connection request declined."), { timeout: 5_000 });
    expect(restores).toHaveBeenCalledTimes(1);
    act(() => root.unmount());
  });
});

// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { storageKeys } from "./storageKeys";
import type { HostSessionPayload } from "./windowPayloads";
import { controllerSessionPayload } from "./windowPayloads.fixtures";

// A shell with windows by label; creation fails while `refuseCreation` is set.
const shell = { windows: new Set<string>(["main"]), refuseCreation: false, calls: [] as string[] };
vi.mock("./bridge", () => ({
  reportDiagnostic: () => undefined,
  invoke: async (command: string, args: { label?: string; options?: { label: string } }) => {
    shell.calls.push(command);
    if (command === "plugin:window|get_all_windows") return [...shell.windows];
    if (command === "plugin:webview|create_webview_window") {
      if (shell.refuseCreation) throw "the window could not be created";
      shell.windows.add(args.options!.label);
      return null;
    }
    if (command === "plugin:window|close") shell.windows.delete(args.label!);
    return null;
  },
}));

const { openControllerSessionWindow, openHostSessionIndicator } = await import("./windowManager");

const indicatorPayload = { sessionId: "s-1" } as HostSessionPayload;
const stored = (label: string) => localStorage.getItem(storageKeys.windowPayload(label));

describe("opening a window with a start payload", () => {
  beforeEach(() => {
    localStorage.clear();
    shell.windows = new Set(["main"]);
    shell.refuseCreation = false;
    shell.calls = [];
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });

  it.each([
    ["controller-session", () => openControllerSessionWindow(controllerSessionPayload)],
    ["host-session-indicator", () => openHostSessionIndicator(indicatorPayload)],
  ])("a failed creation of %s rejects and leaves no payload behind", async (label, open) => {
    shell.refuseCreation = true;
    await expect(open()).rejects.toBe("the window could not be created");
    expect(stored(label)).toBeNull();
  });

  it("answers once the window exists, with its payload waiting for it", async () => {
    await expect(openControllerSessionWindow(controllerSessionPayload)).resolves.toEqual({ label: "controller-session" });
    expect(shell.windows.has("controller-session")).toBe(true);
    expect(JSON.parse(stored("controller-session")!)).toEqual(controllerSessionPayload);
  });

  it("never writes a second partner's code for a session window that is already open", async () => {
    shell.windows.add("controller-session");
    await openControllerSessionWindow({ ...controllerSessionPayload, targetDeviceId: "777888999", targetAccessCode: "WXYZ6789" });
    expect(stored("controller-session")).toBeNull();
    expect(shell.calls).not.toContain("plugin:webview|create_webview_window");
  });
});

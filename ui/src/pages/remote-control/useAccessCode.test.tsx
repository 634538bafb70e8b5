// @vitest-environment happy-dom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AccessCodeResolution } from "./accessCodeSource";

const invoke = vi.fn();
const resolve = vi.fn();
vi.mock("../../core/bridge", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
vi.mock("./accessCodeCache", () => ({
  accessCodes: { resolve: (id: string) => resolve(id), remember: vi.fn(), forget: vi.fn() },
}));

const { useAccessCode } = await import("./useAccessCode");

function Page({ deviceId }: { deviceId: string }) {
  const { panel } = useAccessCode(deviceId);
  return <span>{panel.state}</span>;
}

function deferred<T>() {
  let settle!: (value: T) => void;
  const promise = new Promise<T>((done) => (settle = done));
  return { promise, settle };
}

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

describe("the access code of a page that is left", () => {
  let host: HTMLElement;
  beforeEach(() => {
    host = document.createElement("div");
    invoke.mockReset().mockResolvedValue({ passcode: "ABCD2345", expires_at: null });
  });
  afterEach(() => vi.useRealTimers());

  it("generates a code when the status answers inactive while the page is shown", async () => {
    resolve.mockResolvedValue({ kind: "inactive", expires_at: null } satisfies AccessCodeResolution);
    const root = createRoot(host);
    await act(async () => root.render(<Page deviceId="123456789" />));
    expect(invoke).toHaveBeenCalledWith("remote_passcode_generate", { refresh: false });
    expect(host.textContent).toBe("ready");
    await act(async () => root.unmount());
  });

  it.each([
    ["the page is unmounted", (root: ReturnType<typeof createRoot>) => root.unmount()],
    ["the device record changes", (root: ReturnType<typeof createRoot>) => root.render(<Page deviceId="987654321" />)],
  ])("ignores a late inactive answer once %s", async (_case, leave) => {
    const late = deferred<AccessCodeResolution>();
    resolve.mockReturnValueOnce(late.promise).mockReturnValue(new Promise(() => undefined));
    const root = createRoot(host);
    await act(async () => root.render(<Page deviceId="123456789" />));
    await act(async () => leave(root));
    await act(async () => late.settle({ kind: "inactive", expires_at: null }));
    expect(invoke).not.toHaveBeenCalledWith("remote_passcode_generate", expect.anything());
    await act(async () => root.unmount());
  });
});

import { describe, expect, it, vi } from "vitest";
import { createSessionRenewal } from "./sessionRenewal";

const expired = { kind: "session_expired" };

describe("session renewal of background polls", () => {
  it("restores once and repeats the call after session_expired", async () => {
    const restore = vi.fn().mockResolvedValue({ authenticated: true });
    const call = vi.fn().mockRejectedValueOnce(expired).mockResolvedValueOnce("beat");
    await expect(createSessionRenewal(restore).renewing(call)).resolves.toBe("beat");
    expect(restore).toHaveBeenCalledTimes(1);
    expect(call).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["no saved sign-in", () => Promise.resolve({ authenticated: false }), 1],
    ["a failed restore", () => Promise.reject({ kind: "network", message: "network error" }), 0],
  ])("keeps the original failure after %s, and reports only a refused sign-in as lost", async (_case, restore, lost) => {
    const call = vi.fn().mockRejectedValue(expired);
    const renewal = createSessionRenewal(restore);
    let heard = 0;
    renewal.onSignInLost(() => (heard += 1));
    await expect(renewal.renewing(call)).rejects.toBe(expired);
    expect(call).toHaveBeenCalledTimes(1);
    expect(heard).toBe(lost);
  });

  it("tells nobody who stopped listening", async () => {
    const renewal = createSessionRenewal(() => Promise.resolve({ authenticated: false }));
    const listener = vi.fn();
    renewal.onSignInLost(listener)();
    await expect(renewal.renewing(() => Promise.reject(expired))).rejects.toBe(expired);
    expect(listener).not.toHaveBeenCalled();
  });

  it("does not restore for other failures, nor twice for a call that expires again", async () => {
    const restore = vi.fn().mockResolvedValue({ authenticated: true });
    const { renewing } = createSessionRenewal(restore);
    const offline = { kind: "network", message: "x" };
    await expect(renewing(() => Promise.reject(offline))).rejects.toBe(offline);
    expect(restore).not.toHaveBeenCalled();
    await expect(renewing(() => Promise.reject(expired))).rejects.toBe(expired);
    expect(restore).toHaveBeenCalledTimes(1);
  });

  it("shares one restore between polls that expire together", async () => {
    let finish: (value: { authenticated: boolean }) => void = () => {};
    let started: () => void = () => {};
    const restoring = new Promise<void>((resolve) => (started = resolve));
    const restore = vi.fn(() => {
      started();
      return new Promise<{ authenticated: boolean }>((resolve) => (finish = resolve));
    });
    const { renewing } = createSessionRenewal(restore);
    const poll = () => {
      let first = true;
      return renewing(() => (first ? ((first = false), Promise.reject(expired)) : Promise.resolve("ok")));
    };
    const both = Promise.all([poll(), poll()]);
    await restoring;
    finish({ authenticated: true });
    await expect(both).resolves.toEqual(["ok", "ok"]);
    expect(restore).toHaveBeenCalledTimes(1);
  });
});

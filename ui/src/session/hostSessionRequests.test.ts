import { describe, expect, it, vi } from "vitest";
import { answerHostRequest, type HostRequestContext } from "./hostSessionRequests";
import { createSessionMessage, type SessionMessageType } from "./protocol";
import type { MonitorInfo } from "./signaling";

const monitor = (id: string): MonitorInfo => ({ id, name: id, x: 0, y: 0, width: 1920, height: 1080, primary: id === "A:0:0", scaleFactor: 1 });

function context(overrides: Partial<HostRequestContext> = {}): HostRequestContext {
  return {
    monitorId: "A:0:0",
    sharingPaused: () => false,
    readPeerStats: async () => ({ route: "host" }),
    readCaptureMetrics: async () => ({ running: true }),
    listMonitors: async () => [monitor("A:0:0"), monitor("B:1920:0")],
    switchMonitor: vi.fn(async () => undefined),
    ...overrides,
  };
}

// Sharing runs when the request is first looked at and is paused by the next look.
let looks = 0;
const pausedAfterFirstLook: HostRequestContext["sharingPaused"] = () => looks++ > 0;

const ask = (type: SessionMessageType, payload: Record<string, unknown> = {}) => createSessionMessage(type, "s-1", payload);

describe("monitor-select", () => {
  it.each([
    ["a listed monitor", { monitorId: "B:1920:0" }, {}, { ok: true, activeMonitorId: "B:1920:0" }, true],
    ["an unlisted monitor", { monitorId: "C:0:0" }, {}, { ok: false, error: "monitor_unavailable", activeMonitorId: "A:0:0" }, false],
    ["no monitor id", { monitorId: 4 }, {}, { ok: false, error: "monitor_unavailable", activeMonitorId: "A:0:0" }, false],
    ["monitors that cannot be listed", { monitorId: "B:1920:0" }, { listMonitors: () => Promise.reject(new Error("x")) }, { ok: false, error: "monitor_unavailable", activeMonitorId: "A:0:0" }, false],
    ["a capture that fails to switch", { monitorId: "B:1920:0" }, { switchMonitor: () => Promise.reject(new Error("x")) }, { ok: false, error: "monitor_switch_failed", activeMonitorId: "A:0:0" }, true],
    ["while the host's user has paused sharing", { monitorId: "B:1920:0" }, { sharingPaused: (): boolean => true }, { ok: false, error: "sharing_paused", activeMonitorId: "A:0:0" }, false],
    [
      "when sharing was paused while the monitors were listed",
      { monitorId: "B:1920:0" },
      { sharingPaused: pausedAfterFirstLook, switchMonitor: () => Promise.reject(new Error("sharing_paused")) },
      { ok: false, error: "sharing_paused", activeMonitorId: "A:0:0" },
      true,
    ],
  ])("%s", async (_name, payload, overrides, answer, switched) => {
    const ctx = context(overrides);
    const spy = vi.fn(ctx.switchMonitor);
    const reply = await answerHostRequest(ask("monitor-select", payload), { ...ctx, switchMonitor: spy });
    expect(reply).toEqual({ type: "monitor-select-result", payload: answer });
    expect(spy).toHaveBeenCalledTimes(switched ? 1 : 0);
  });
});

describe("other requests", () => {
  it("stats-request answers peer and capture figures, with empty capture figures when metrics fail", async () => {
    const reply = await answerHostRequest(ask("stats-request"), context({ readCaptureMetrics: () => Promise.reject(new Error("x")) }));
    expect(reply).toEqual({ type: "stats-response", payload: { ok: true, peer: { route: "host" }, capture: {}, activeMonitorId: "A:0:0" } });
  });

  it("stats-request is not answered when the peer statistics cannot be read", async () => {
    await expect(answerHostRequest(ask("stats-request"), context({ readPeerStats: () => Promise.reject(new Error("x")) }))).rejects.toThrow();
  });

  it("monitor-list answers the list, or an empty one", async () => {
    const reply = await answerHostRequest(ask("monitor-list"), context({ listMonitors: () => Promise.reject(new Error("x")) }));
    expect(reply).toEqual({ type: "monitor-list", payload: { ok: true, monitors: [], activeMonitorId: "A:0:0" } });
  });

  it.each([
    ["hello", { type: "file-error", payload: { ok: false, error: "capability_unavailable" } }],
    ["quality-set", { type: "quality-set-result", payload: { ok: false, error: "capability_unavailable" } }],
    ["clipboard-write-request", { type: "clipboard-write-result", payload: { ok: false, error: "capability_unavailable" } }],
    ["file-chunk", { type: "file-error", payload: { ok: false, error: "capability_unavailable" } }],
    ["file-error", null],
    ["clipboard-read-result", null],
    ["quality-set-result", null],
    ["stats-response", null],
    ["monitor-select-result", null],
  ] as const)("%s", async (type, reply) => {
    expect(await answerHostRequest(ask(type), context())).toEqual(reply);
  });
});

// @vitest-environment happy-dom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { DeviceCredentials } from "./DeviceCredentials";
import { initialPanel } from "./accessCodePanel";
import type { DeviceInfo } from "../../auth/authRecords";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const device = { deviceId: "123456789" } as DeviceInfo;
const panel = { ...initialPanel, state: "ready" as const, code: "ABCD2345" };
const original = Object.getOwnPropertyDescriptor(navigator, "clipboard");

function useClipboard(writeText: ((text: string) => Promise<void>) | undefined) {
  Object.defineProperty(navigator, "clipboard", { configurable: true, value: writeText ? { writeText } : undefined });
}

async function clickCopy(title: string) {
  const host = document.createElement("div");
  const root = createRoot(host);
  await act(async () => root.render(<DeviceCredentials device={device} panel={panel} onGenerate={() => undefined} />));
  await act(async () => host.querySelector<HTMLButtonElement>(`button[title="${title}"]`)!.click());
  return host;
}

describe("copying a credential", () => {
  afterEach(() => {
    if (original) Object.defineProperty(navigator, "clipboard", original);
  });

  it.each([
    ["Copy device ID", "123456789", "Device ID copied"],
    ["Copy access code", "ABCD2345", "Access code copied"],
  ])("%s writes the raw text and marks the button", async (title, written, label) => {
    const texts: string[] = [];
    useClipboard(async (text) => void texts.push(text));
    const host = await clickCopy(title);
    expect(texts).toEqual([written]);
    expect(host.querySelector(`button[title="${title}"]`)!.getAttribute("aria-label")).toBe(label);
    expect(host.querySelector(".copy-failure")).toBeNull();
  });

  it.each([
    ["refused", "Copy access code", () => Promise.reject(new DOMException("Write permission denied.", "NotAllowedError")), "The access code could not be copied."],
    ["missing", "Copy device ID", undefined, "The device ID could not be copied."],
  ])("a %s clipboard shows which copy failed and no mark", async (_case, title, writeText, line) => {
    useClipboard(writeText);
    const host = await clickCopy(title);
    expect(host.querySelector(".copy-failure")?.textContent).toBe(line);
    expect(host.querySelector(`button[title="${title}"]`)!.getAttribute("aria-label")).toBe(title);
  });
});

import { beforeEach, describe, expect, it } from "vitest";
import { storageKeys } from "./storageKeys";
import { dropWindowPayloadSecrets, readWindowPayload, writeWindowPayload, type ControllerSessionPayload } from "./windowPayloads";

class MemoryStorage {
  private values = new Map<string, string>();
  getItem = (key: string) => this.values.get(key) ?? null;
  setItem = (key: string, value: string) => void this.values.set(key, value);
  removeItem = (key: string) => void this.values.delete(key);
}

const controllerKey = storageKeys.windowPayload("controller-session");
const controllerPayload: ControllerSessionPayload = {
  requestId: "",
  currentDeviceId: "123456789",
  requestingDeviceId: "123456789",
  targetDeviceId: "987654321",
  targetDeviceName: "987 654 321",
  targetAccessCode: "AB12CD34",
  mode: "desktop",
  permissions: ["screen_view"],
};

beforeEach(() => {
  Object.assign(globalThis, { localStorage: new MemoryStorage() });
});

describe("readWindowPayload", () => {
  it.each([
    ["absent", null],
    ["empty", ""],
    ["not JSON", "{requestId:"],
    ["not an object", "[1,2]"],
    ["null", "null"],
  ])("reads %s as null", (_name, stored) => {
    if (stored !== null) localStorage.setItem(storageKeys.windowPayload("host-end-confirmation"), stored);
    expect(readWindowPayload("host-end-confirmation")).toBeNull();
  });

  it("hands a payload over as written", () => {
    const payload = { sessionId: "s-1", currentDeviceId: "123456789", requesterName: "Anna" };
    writeWindowPayload("host-end-confirmation", payload);
    expect(readWindowPayload("host-end-confirmation")).toEqual(payload);
    expect(readWindowPayload("host-end-confirmation")).toEqual(payload);
  });
});

describe("the partner's access code in the controller window's payload", () => {
  it("is handed to the first read and then gone from local storage", () => {
    writeWindowPayload("controller-session", controllerPayload);
    expect(readWindowPayload("controller-session")).toEqual(controllerPayload);
    expect(localStorage.getItem(controllerKey)).not.toContain("AB12CD34");
    const { targetAccessCode: _code, ...rest } = controllerPayload;
    expect(readWindowPayload("controller-session")).toEqual(rest);
  });

  it("is dropped at sign-out when no window has read it", () => {
    writeWindowPayload("controller-session", controllerPayload);
    dropWindowPayloadSecrets();
    expect(localStorage.getItem(controllerKey)).not.toContain("AB12CD34");
    expect(readWindowPayload("controller-session")?.targetDeviceId).toBe("987654321");
  });
});

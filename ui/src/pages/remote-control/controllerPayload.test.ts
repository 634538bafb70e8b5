import { describe, expect, it } from "vitest";
import { controllerPayload } from "./controllerPayload";

describe("controller session payload", () => {
  it.each([
    ["desktop", false, ["screen_view"]],
    ["desktop", true, ["screen_view", "remote_input"]],
    ["files", true, ["file_transfer"]],
  ] as const)("%s with control %s asks for %j", (mode, requestControl, permissions) => {
    expect(controllerPayload("111222333", "123456789", "ABCD2345", mode, requestControl)).toEqual({
      requestId: "",
      currentDeviceId: "111222333",
      requestingDeviceId: "111222333",
      targetDeviceId: "123456789",
      targetDeviceName: "123 456 789",
      targetAccessCode: "ABCD2345",
      mode,
      permissions,
    });
  });

  it("leaves the device fields empty while this device is unknown", () => {
    expect(controllerPayload(null, "123456789", "ABCD2345", "desktop", false)).toMatchObject({ currentDeviceId: "", requestingDeviceId: "" });
  });
});

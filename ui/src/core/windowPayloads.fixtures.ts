// A controller session's window payload for tests: a desktop session with screen view only.
import type { ControllerSessionPayload } from "./windowPayloads";

export const controllerSessionPayload: ControllerSessionPayload = {
  requestId: "",
  currentDeviceId: "111222333",
  requestingDeviceId: "111222333",
  targetDeviceId: "444555666",
  targetDeviceName: "444 555 666",
  targetAccessCode: "ABCD2345",
  mode: "desktop",
  permissions: ["screen_view"],
};

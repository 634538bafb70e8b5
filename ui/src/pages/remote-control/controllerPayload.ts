import type { ControllerSessionPayload } from "../../core/windowPayloads";
import { formatPartnerId } from "../../core/displayFormats";

export type ConnectionType = "desktop" | "files";

// What the controller's session window starts from; it creates the request itself.
export function controllerPayload(
  thisDeviceId: string | null,
  partnerId: string,
  accessCode: string,
  mode: ConnectionType,
  requestControl: boolean,
): ControllerSessionPayload {
  const permissions = mode === "files" ? ["file_transfer"] : requestControl ? ["screen_view", "remote_input"] : ["screen_view"];
  return {
    requestId: "",
    currentDeviceId: thisDeviceId ?? "",
    requestingDeviceId: thisDeviceId ?? "",
    targetDeviceId: partnerId,
    targetDeviceName: formatPartnerId(partnerId),
    targetAccessCode: accessCode,
    mode,
    permissions,
  };
}

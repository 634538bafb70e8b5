import type { ComponentType } from "react";
import { ControllerSessionWindow } from "../controller/ControllerSessionWindow";
import { HostEndConfirmation } from "../host/HostEndConfirmation";
import { HostRequestOverlay } from "../host/HostRequestOverlay";
import { HostSessionIndicator } from "../host/HostSessionIndicator";
import { MainWindow } from "../pages/MainWindow";
import { currentWindowLabel } from "./bridge";
import { UnknownWindow } from "./UnknownWindow";
import { windowLabels, type WindowLabel } from "./windowLabels";

// The screen of each window, by label. The session windows join this table as they are built.
const windowScreens: Partial<Record<WindowLabel, ComponentType>> = {
  [windowLabels.main]: MainWindow,
  [windowLabels.controllerSession]: ControllerSessionWindow,
  [windowLabels.hostRequestOverlay]: HostRequestOverlay,
  [windowLabels.hostSessionIndicator]: HostSessionIndicator,
  [windowLabels.hostEndConfirmation]: HostEndConfirmation,
};

export function WindowRouter() {
  const label = currentWindowLabel();
  const Screen = windowScreens[label as WindowLabel];
  return Screen ? <Screen /> : <UnknownWindow label={label} />;
}

import type { ComponentType } from "react";
import { HistoryIcon, LaptopIcon, MonitorIcon, SettingsIcon, SmartphoneIcon, type IconProps } from "../core/icons";
import { DevicesPage } from "./devices/DevicesPage";
import { RemoteControlPage } from "./remote-control/RemoteControlPage";
import { ScreenSharingPage } from "./ScreenSharingPage";
import { SessionsPage } from "./sessions/SessionsPage";
import { SettingsPage } from "./settings/SettingsPage";

export type PageId = "remote" | "devices" | "sessions" | "screen-sharing" | "settings";

export interface ShellPage {
  id: PageId;
  label: string;
  Icon: ComponentType<IconProps>;
  Page: ComponentType;
}

// In navigation order; the shell opens on the first.
export const shellPages: readonly ShellPage[] = [
  { id: "remote", label: "Remote Control", Icon: MonitorIcon, Page: RemoteControlPage },
  { id: "devices", label: "Devices", Icon: LaptopIcon, Page: DevicesPage },
  { id: "sessions", label: "Sessions", Icon: HistoryIcon, Page: SessionsPage },
  { id: "screen-sharing", label: "Screen Sharing", Icon: SmartphoneIcon, Page: ScreenSharingPage },
  { id: "settings", label: "Settings", Icon: SettingsIcon, Page: SettingsPage },
];

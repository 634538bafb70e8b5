// The settings page's categories and their rows, described once; the page draws them.

import type { ComponentType } from "react";
import { GaugeIcon, HelpCircleIcon, LockIcon, ShieldCheckIcon, SlidersIcon, type IconProps } from "../../core/icons";
import type { LiveSwitch, RemoteSettings } from "./settingsModel";

export type SettingsCategoryId = "general" | "access" | "permissions" | "connection" | "privacy";

export interface SettingsCategory {
  id: SettingsCategoryId;
  label: string;
  description: string;
  icon: ComponentType<IconProps>;
}

export const settingsCategories: readonly SettingsCategory[] = [
  { id: "general", label: "General", description: "Startup and appearance", icon: SlidersIcon },
  { id: "access", label: "Access & Security", description: "Control incoming access", icon: LockIcon },
  { id: "permissions", label: "Permissions", description: "Session capabilities", icon: ShieldCheckIcon },
  { id: "connection", label: "Connection", description: "Quality and performance", icon: GaugeIcon },
  { id: "privacy", label: "Privacy & Support", description: "Transparency and help", icon: HelpCircleIcon },
];

type ComingLaterSwitch = Exclude<{ [K in keyof RemoteSettings]: RemoteSettings[K] extends boolean ? K : never }[keyof RemoteSettings], LiveSwitch | "openMinimizedConfigured">;
type SelectSetting = "theme" | "accessMode" | "qualityProfile" | "videoAcceleration";

export type SettingsControl =
  | { type: "switch"; setting: LiveSwitch; label: string }
  | { type: "comingLaterSwitch"; setting: ComingLaterSwitch; label: string }
  | { type: "comingLaterSelect"; setting: SelectSetting; label: string; options: readonly { value: string; label: string }[] };

export interface SettingsRowSpec {
  title: string;
  description: string;
  control: SettingsControl;
}

const live = (setting: LiveSwitch, label: string): SettingsControl => ({ type: "switch", setting, label });
const later = (setting: ComingLaterSwitch, label: string): SettingsControl => ({ type: "comingLaterSwitch", setting, label });

export const generalRows: readonly SettingsRowSpec[] = [
  {
    title: "Start at sign-in",
    description: "Make Brenvoly Remote available after you sign in to the desktop.",
    control: live("startWithWindows", "Start at sign-in"),
  },
  {
    title: "Keep running when closed",
    description: "Closing the window keeps incoming remote access available in the system tray.",
    control: live("keepRunningWhenClosed", "Keep running when closed"),
  },
  {
    title: "Open minimized",
    description: "Start the normal Brenvoly Remote window minimized. Background host startup remains hidden.",
    control: live("openMinimized", "Open minimized"),
  },
  {
    title: "Appearance",
    description: "The verified dark interface remains fixed until complete application-wide theme coverage is available.",
    control: {
      type: "comingLaterSelect",
      setting: "theme",
      label: "Appearance",
      options: [
        { value: "system", label: "Use system setting" },
        { value: "dark", label: "Dark" },
        { value: "light", label: "Light" },
      ],
    },
  },
];

export const accessRows: readonly SettingsRowSpec[] = [
  {
    title: "Access method",
    description: "Every current incoming connection still requires visible host approval.",
    control: {
      type: "comingLaterSelect",
      setting: "accessMode",
      label: "Access method",
      options: [
        { value: "ask_every_time", label: "Ask every time" },
        { value: "access_code", label: "Access code + approval" },
        { value: "code_and_approval", label: "Code and approval" },
      ],
    },
  },
  {
    title: "Lock after unattended sessions",
    description: "Unattended sessions are not currently available.",
    control: later("lockAfterUnattendedSession", "Lock after unattended sessions"),
  },
];

export const permissionRows: readonly SettingsRowSpec[] = [
  { title: "Screen viewing", description: "Allow an approved session to display this device’s screen.", control: live("screenView", "Allow screen viewing") },
  {
    title: "Mouse and keyboard",
    description: "Allow remote input only when explicitly requested and approved.",
    control: live("remoteInput", "Allow mouse and keyboard"),
  },
  { title: "Clipboard text", description: "Share copied text during an approved session.", control: later("clipboardText", "Allow clipboard text") },
  { title: "File transfer", description: "Transfer files only through approved Brenvoly folders.", control: later("fileTransfer", "Allow file transfer") },
  { title: "Screenshots", description: "Allow the controller to capture a session image with consent.", control: later("screenshots", "Allow screenshots") },
  {
    title: "Session recording",
    description: "Allow recording with an always-visible host indicator.",
    control: later("sessionRecording", "Allow session recording"),
  },
];

export const connectionRows: readonly SettingsRowSpec[] = [
  {
    title: "Connection quality",
    description: "Quality profiles are not yet connected to the active transport.",
    control: {
      type: "comingLaterSelect",
      setting: "qualityProfile",
      label: "Connection quality",
      options: [
        { value: "automatic", label: "Automatic" },
        { value: "quality", label: "Best quality" },
        { value: "balanced", label: "Balanced" },
        { value: "low_bandwidth", label: "Low bandwidth" },
      ],
    },
  },
  {
    title: "Video acceleration",
    description: "Video acceleration preferences are not yet applied by screen capture.",
    control: {
      type: "comingLaterSelect",
      setting: "videoAcceleration",
      label: "Video acceleration",
      options: [
        { value: "automatic", label: "Automatic" },
        { value: "hardware", label: "Hardware" },
        { value: "software", label: "Software" },
      ],
    },
  },
];

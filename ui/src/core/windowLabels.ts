export const windowLabels = {
  main: "main",
  controllerSession: "controller-session",
  hostRequestOverlay: "host-request-overlay",
  hostSessionIndicator: "host-session-indicator",
  hostEndConfirmation: "host-end-confirmation",
} as const;

export type WindowLabel = (typeof windowLabels)[keyof typeof windowLabels];

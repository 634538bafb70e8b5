import { currentWindowLabel } from "../core/bridge";
import { sleep } from "../core/timing";
import { windowCommands } from "../core/windowCommands";

export const APP_WINDOW_SIZE = { width: 800, height: 550 };
const STEPS = 8;
const STEP_MS = 24;

// The sizes of the growth from the sign-in size to the application size, ease-out cubic.
export function growthSteps(from: { width: number; height: number }): { width: number; height: number }[] {
  return Array.from({ length: STEPS }, (_, index) => {
    const t = (index + 1) / STEPS;
    const e = 1 - (1 - t) ** 3;
    return {
      width: from.width + (APP_WINDOW_SIZE.width - from.width) * e,
      height: from.height + (APP_WINDOW_SIZE.height - from.height) * e,
    };
  });
}

export async function growMainWindow(): Promise<void> {
  const label = currentWindowLabel();
  const [physical, scale] = await Promise.all([windowCommands.physicalInnerSize(label), windowCommands.scaleFactor(label)]);
  const factor = scale || 1;
  for (const step of growthSteps({ width: physical.width / factor, height: physical.height / factor })) {
    await windowCommands.setSize(label, step.width, step.height);
    await windowCommands.center(label);
    await sleep(STEP_MS);
  }
  await windowCommands.setSize(label, APP_WINDOW_SIZE.width, APP_WINDOW_SIZE.height);
  await windowCommands.center(label);
}

import { expect, it } from "vitest";
import { growthSteps } from "./growMainWindow";

it("grows from the sign-in size to 800 x 550 with an ease-out", () => {
  const rounded = growthSteps({ width: 430, height: 640 }).map(({ width, height }) => [Math.round(width), Math.round(height)]);
  expect(rounded).toEqual([
    [552, 610],
    [644, 588],
    [710, 572],
    [754, 561],
    [780, 555],
    [794, 551],
    [799, 550],
    [800, 550],
  ]);
});

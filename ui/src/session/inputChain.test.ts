import { describe, expect, it } from "vitest";
import { createInputChain } from "./inputChain";

describe("the host's input chain", () => {
  it("injects in arrival order even when earlier calls answer later, and a failure does not stop it", async () => {
    const started: string[] = [];
    const finished: string[] = [];
    const delays: Record<string, number> = { down: 30, move: 0, up: 10 };
    const push = createInputChain(async (event: string) => {
      started.push(event);
      await new Promise((resolve) => setTimeout(resolve, delays[event] ?? 0));
      finished.push(event);
      if (event === "move") throw new Error("refused");
    });
    const done = ["down", "move", "up"].map(push);
    await Promise.all(done);
    expect(started).toEqual(["down", "move", "up"]);
    expect(finished).toEqual(["down", "move", "up"]);
  });

  it("never has two injections in flight", async () => {
    let inFlight = 0;
    let most = 0;
    const push = createInputChain(async () => {
      most = Math.max(most, ++inFlight);
      await Promise.resolve();
      inFlight--;
    });
    await Promise.all(Array.from({ length: 20 }, (_, i) => push(i)));
    expect(most).toBe(1);
  });
});

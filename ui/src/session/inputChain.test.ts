import { describe, expect, it } from "vitest";
import { createInputChain } from "./inputChain";

describe("the host's input chain", () => {
  it("runs calls in arrival order even when earlier ones answer later, and a failure does not stop it", async () => {
    const started: string[] = [];
    const finished: string[] = [];
    const delays: Record<string, number> = { down: 30, move: 0, up: 10 };
    const chain = createInputChain();
    const inject = (event: string) => async () => {
      started.push(event);
      await new Promise((resolve) => setTimeout(resolve, delays[event] ?? 0));
      finished.push(event);
      if (event === "move") throw new Error("refused");
    };
    await Promise.all(["down", "move", "up"].map((event) => chain(inject(event))));
    expect(started).toEqual(["down", "move", "up"]);
    expect(finished).toEqual(["down", "move", "up"]);
  });

  it("never has two calls in flight", async () => {
    let inFlight = 0;
    let most = 0;
    const chain = createInputChain();
    const call = async () => {
      most = Math.max(most, ++inFlight);
      await Promise.resolve();
      inFlight--;
    };
    await Promise.all(Array.from({ length: 20 }, () => chain(call)));
    expect(most).toBe(1);
  });
});

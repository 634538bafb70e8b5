import { describe, expect, it } from "vitest";
import { createInputChain, MAX_QUEUED_INPUT } from "./inputChain";

const key = (code: string, down = true) => ({ kind: "key", code, down });
const move = (x: number) => ({ kind: "pointer_move", x, y: 0.5 });
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

// An injector whose calls answer only when the test lets them; it records what reached it.
function gatedInjector() {
  const reached: string[] = [];
  const gates: Array<() => void> = [];
  const call = (name: string, fails = false) =>
    new Promise<void>((resolve, reject) => {
      reached.push(name);
      gates.push(() => (fails ? reject(new Error(`${name} refused`)) : resolve()));
    });
  const name = (event: Record<string, unknown>) => `${event.kind} ${event.code ?? event.x ?? event.button}`;
  return {
    reached,
    injector: {
      inject: (event: Record<string, unknown>) => call(name(event), event.code === "Refused"),
      releaseAll: () => call("release"),
    },
    // Answers every call so far, and the ones they lead to, until nothing waits.
    async answerAll() {
      while (gates.length > 0) {
        gates.shift()!();
        await flush();
      }
    },
    async answerNext() {
      gates.shift()?.();
      await flush();
    },
  };
}

describe("the host's input chain", () => {
  it("injects one event at a time in arrival order, and a refused one does not stop the rest", async () => {
    const gate = gatedInjector();
    const chain = createInputChain(gate.injector);
    for (const event of [key("ShiftLeft"), key("Refused"), key("KeyA"), key("KeyA", false)]) chain.inject(event);
    await flush();
    expect(gate.reached).toEqual(["key ShiftLeft"]);
    await gate.answerAll();
    expect(gate.reached).toEqual(["key ShiftLeft", "key Refused", "key KeyA", "key KeyA"]);
  });

  it("keeps only the newest of queued moves that follow one another", async () => {
    const gate = gatedInjector();
    const chain = createInputChain(gate.injector);
    for (const event of [key("KeyA"), move(0.1), move(0.2), key("KeyB"), move(0.3), move(0.4)]) chain.inject(event);
    await gate.answerAll();
    expect(gate.reached).toEqual(["key KeyA", "pointer_move 0.2", "key KeyB", "pointer_move 0.4"]);
  });

  it("a release drops the backlog and runs right after the call in flight; later events follow it", async () => {
    const gate = gatedInjector();
    const chain = createInputChain(gate.injector);
    for (const event of [key("ShiftLeft"), key("KeyA"), key("KeyB"), key("KeyC")]) chain.inject(event);
    const released = chain.release();
    const releasedAgain = chain.release();
    chain.inject(key("KeyD"));
    await gate.answerAll();
    await Promise.all([released, releasedAgain]);
    expect(gate.reached).toEqual(["key ShiftLeft", "release", "key KeyD"]);
  });

  it("a release that fails says so to the one who asked", async () => {
    const chain = createInputChain({ inject: async () => undefined, releaseAll: () => Promise.reject(new Error("no")) });
    await expect(chain.release()).rejects.toThrow("no");
  });

  it("a controller that outruns injection loses its backlog, and what it held is released", async () => {
    const gate = gatedInjector();
    const chain = createInputChain(gate.injector);
    chain.inject(key("ShiftLeft"));
    await flush();
    for (let index = 0; index <= MAX_QUEUED_INPUT; index++) chain.inject(key(`Key${index}`));
    chain.inject(key("KeyZ"));
    await gate.answerAll();
    expect(gate.reached).toEqual(["key ShiftLeft", "release", "key KeyZ"]);
  });

  it("once closed, drops its backlog, waits for the call in flight and takes nothing more", async () => {
    const gate = gatedInjector();
    const chain = createInputChain(gate.injector);
    chain.inject(key("ShiftLeft"));
    chain.inject(key("KeyA"));
    let closed = false;
    const closing = chain.close().then(() => (closed = true));
    chain.inject(key("KeyB"));
    await flush();
    expect(closed).toBe(false);
    await gate.answerAll();
    await closing;
    expect(gate.reached).toEqual(["key ShiftLeft"]);
  });
});

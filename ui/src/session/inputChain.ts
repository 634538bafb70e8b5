// The host's queue of the controller's input. Events are injected one at a time in arrival order,
// and a failed call does not hold up the rest. A release drops every event still queued and
// runs as soon as the call in flight has answered, so a pause or a lost link never waits behind
// the backlog. The queue is bounded: a controller that sends faster than the host injects loses
// its backlog, and what it held is released.
// An event as the controller sent it; its shape is the back end's to check.
type ControlEvent = Record<string, unknown>;

export interface InputInjector {
  inject(event: ControlEvent): Promise<unknown>;
  releaseAll(): Promise<unknown>;
}

export interface InputChain {
  inject(event: ControlEvent): void;
  // Settles once the release has run; fails when the release failed.
  release(): Promise<void>;
  // Drops what is queued and takes no more; settles once nothing is in flight.
  close(): Promise<void>;
}

export const MAX_QUEUED_INPUT = 64;

type Step =
  | { kind: "inject"; event: ControlEvent }
  | { kind: "release"; done: Promise<void>; settle(outcome: Promise<unknown>): void };

function releaseStep(): Extract<Step, { kind: "release" }> {
  let settle: (outcome: Promise<unknown>) => void = () => undefined;
  const done = new Promise<void>((resolve, reject) => {
    settle = (outcome) => void outcome.then(() => resolve(), reject);
  });
  return { kind: "release", done, settle };
}

export function createInputChain(injector: InputInjector, limit = MAX_QUEUED_INPUT): InputChain {
  const queue: Step[] = [];
  let draining: Promise<void> | null = null;
  let closed = false;

  const drain = async () => {
    for (let step = queue.shift(); step; step = queue.shift()) {
      if (step.kind === "inject") {
        await injector.inject(step.event).catch(() => undefined);
      } else {
        const outcome = injector.releaseAll();
        step.settle(outcome);
        await outcome.catch(() => undefined);
      }
    }
  };
  const run = () => {
    if (draining) return;
    draining = drain().finally(() => {
      draining = null;
      if (queue.length > 0) run();
    });
  };
  const dropQueuedEvents = () => {
    const kept = queue.filter((step) => step.kind === "release");
    queue.splice(0, queue.length, ...kept);
  };

  const release = (): Promise<void> => {
    dropQueuedEvents();
    // Releases asked for together run once.
    const pending = queue[queue.length - 1];
    if (pending?.kind === "release") return pending.done;
    const step = releaseStep();
    queue.push(step);
    run();
    return step.done;
  };

  return {
    inject(event) {
      if (closed) return;
      if (queue.length >= limit) {
        void release().catch(() => undefined);
        return;
      }
      const previous = queue[queue.length - 1];
      // Only the newest position of a run of moves matters.
      if (event.kind === "pointer_move" && previous?.kind === "inject" && previous.event.kind === "pointer_move") {
        previous.event = event;
        return;
      }
      queue.push({ kind: "inject", event });
      run();
    },
    release,
    async close() {
      closed = true;
      dropQueuedEvents();
      while (draining) await draining;
    },
  };
}

// The host injects the controller's input strictly in the order it arrived: each call waits for
// the one before it, and a failed call does not hold up the rest.
export function createInputChain(): (call: () => Promise<unknown>) => Promise<void> {
  let tail: Promise<void> = Promise.resolve();
  return (call) => {
    tail = tail.then(() => call().then(
      () => undefined,
      () => undefined,
    ));
    return tail;
  };
}

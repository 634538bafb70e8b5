// The host injects the controller's events strictly in the order they arrived: each call waits
// for the one before it, and a failed call does not hold up the rest.
export function createInputChain<T>(inject: (event: T) => Promise<unknown>): (event: T) => Promise<void> {
  let tail: Promise<void> = Promise.resolve();
  return (event) => {
    tail = tail.then(
      () => inject(event).then(
        () => undefined,
        () => undefined,
      ),
    );
    return tail;
  };
}

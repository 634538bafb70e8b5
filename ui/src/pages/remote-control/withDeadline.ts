// Races a command against the page's own time limit; the late answer of a lost race is ignored.
export function withDeadline<T>(call: Promise<T>, ms: number, timeoutText: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = window.setTimeout(() => reject(timeoutText), ms);
    call.then(
      (value) => {
        window.clearTimeout(timer);
        resolve(value);
      },
      (failure: unknown) => {
        window.clearTimeout(timer);
        reject(failure);
      },
    );
  });
}

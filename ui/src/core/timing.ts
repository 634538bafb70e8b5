export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Settles as the call does, or rejects with Error(code) once the time has passed first. Neither
// side is cancelled; a late answer is ignored.
export function withTimeout<T>(call: Promise<T>, ms: number, code: string): Promise<T> {
  return Promise.race([call, sleep(ms).then(() => Promise.reject(new Error(code)))]);
}

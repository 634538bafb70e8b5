// A failure as the host windows write it to the runtime log.
export function failureDiagnosticText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return `${failure.name}: ${failure.message}`;
  try {
    return JSON.stringify(failure) ?? String(failure);
  } catch {
    return String(failure);
  }
}

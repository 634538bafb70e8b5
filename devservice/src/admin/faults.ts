// Fault switches: a chosen path answers a chosen status and body, answers
// late, or loses its connection. Tests set them through the admin port.
export interface FaultSpec {
  path: string;
  method: string | null;
  status: number | null;
  // sent verbatim; JSON bodies arrive here already serialised
  body: string;
  contentType: string;
  delayMs: number;
  drop: boolean;
  // how many requests the fault still applies to; null for all until cleared
  remaining: number | null;
}

export interface Fault extends FaultSpec {
  id: number;
}

export class FaultTable {
  private faults: Fault[] = [];
  private nextId = 1;

  add(spec: FaultSpec): Fault {
    const fault = { ...spec, id: this.nextId++ };
    this.faults.push(fault);
    return fault;
  }

  clear(): void {
    this.faults = [];
  }

  // The first fault for this request, counted as used.
  take(method: string, path: string): Fault | null {
    const fault = this.faults.find((candidate) => candidate.path === path && (candidate.method === null || candidate.method === method));
    if (!fault) return null;
    if (fault.remaining !== null) {
      fault.remaining -= 1;
      if (fault.remaining <= 0) this.faults = this.faults.filter((candidate) => candidate !== fault);
    }
    return fault;
  }
}

export interface LoggedRequest {
  method: string;
  path: string;
  status: number | null;
  error_code: string | null;
}

// The last requests the service saw, without headers or bodies, so tests can
// tell whether the app sent a request at all.
export class RequestLog {
  private static readonly LIMIT = 500;
  private entries: LoggedRequest[] = [];

  add(entry: LoggedRequest): void {
    this.entries.push(entry);
    if (this.entries.length > RequestLog.LIMIT) this.entries.shift();
  }

  list(): LoggedRequest[] {
    return [...this.entries];
  }

  clear(): void {
    this.entries = [];
  }
}

import { closeSync, fsyncSync, mkdirSync, openSync, readFileSync, renameSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { emptyState, isServiceState, pruneExpired, type ServiceState } from './state.js';

const STATE_FILE = 'state.json';
const SAVE_DELAY_MS = 100;

export interface LoadedState {
  state: ServiceState;
  // Where an unreadable state file was moved, so nothing is lost.
  setAside: string | null;
}

export function loadState(dataDir: string, now: number): LoadedState {
  mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const path = join(dataDir, STATE_FILE);
  let text: string;
  try {
    text = readFileSync(path, 'utf8');
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return { state: emptyState(), setAside: null };
    throw error;
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  if (isServiceState(parsed)) return { state: parsed, setAside: null };
  const setAside = join(dataDir, `state.unreadable-${new Date(now).toISOString().replace(/[:.]/g, '-')}.json`);
  renameSync(path, setAside);
  return { state: emptyState(), setAside };
}

// Saves are coalesced: many changes within a short time cost one write.
// Each write goes to a temporary file first, so a crash never leaves half a file.
export class StateStore {
  private timer: NodeJS.Timeout | null = null;

  constructor(
    private readonly dataDir: string,
    readonly state: ServiceState,
    private readonly now: () => number,
  ) {}

  changed(): void {
    if (this.timer) return;
    this.timer = setTimeout(() => this.flush(), SAVE_DELAY_MS);
  }

  flush(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    pruneExpired(this.state, this.now());
    const path = join(this.dataDir, STATE_FILE);
    const temporary = `${path}.tmp`;
    const fd = openSync(temporary, 'w', 0o600);
    try {
      writeSync(fd, JSON.stringify(this.state));
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    renameSync(temporary, path);
  }
}

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { request as httpsRequest } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { PATIENCE_MS } from './patience.js';

const MAIN = fileURLToPath(new URL('../src/main.js', import.meta.url));
export const USER_AGENT = 'Brenvoly-Remote/0.1.0';

export interface Answer {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  text: string;
  // the body read as JSON, or undefined when it is not JSON
  body: any;
}

export interface CallOptions {
  token?: string;
  // written compactly with the top-level keys in ascending order, as the app does
  json?: Record<string, unknown>;
  form?: [string, string][];
  // sent exactly as given, with Content-Type application/json unless headers say otherwise
  raw?: string | Buffer;
  headers?: Record<string, string | undefined>;
}

export function sortedJson(value: Record<string, unknown>): string {
  return JSON.stringify(Object.fromEntries(Object.entries(value).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))));
}

function readAnswer(response: import('node:http').IncomingMessage): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    response.on('data', (chunk: Buffer) => chunks.push(chunk));
    response.on('error', reject);
    response.on('end', () => {
      const text = Buffer.concat(chunks).toString('utf8');
      let body: unknown;
      try {
        body = JSON.parse(text);
      } catch {
        body = undefined;
      }
      resolve({ status: response.statusCode ?? 0, headers: response.headers, text, body });
    });
  });
}

export interface Instance {
  port: number;
  adminPort: number;
  caFile: string;
  dataDir: string;
  stderr(): string;
  call(method: string, path: string, options?: CallOptions): Promise<Answer>;
  admin(method: string, path: string, body?: unknown): Promise<Answer>;
  stop(): Promise<void>;
}

export interface StartOptions {
  strict?: boolean;
  dataDir?: string;
  caDir?: string;
  args?: string[];
}

const madeDirs: string[] = [];
process.once('exit', () => {
  for (const dir of madeDirs) rmSync(dir, { recursive: true, force: true });
});

// A new folder under the system's temporary folder, removed when the test file ends.
export function freshDir(prefix = 'devservice-test-'): string {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  madeDirs.push(dir);
  return dir;
}

// A real service process on free ports with its own data folder.
export async function startInstance(options: StartOptions = {}): Promise<Instance> {
  const dataDir = options.dataDir ?? freshDir();
  const args = [MAIN, '--port', '0', '--admin-port', '0', '--data-dir', dataDir];
  if (options.caDir) args.push('--ca-dir', options.caDir);
  if (options.strict ?? true) args.push('--strict');
  args.push(...(options.args ?? []));
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr!.on('data', (chunk: Buffer) => (stderr += chunk.toString('utf8')));
  const listening = await new Promise<{ port: number; adminPort: number; caFile: string }>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    const timer = setTimeout(() => reject(new Error(`no LISTENING line; stderr: ${stderr}`)), PATIENCE_MS);
    lines.once('line', (line) => {
      clearTimeout(timer);
      if (!line.startsWith('LISTENING ')) reject(new Error(`unexpected first line ${line}`));
      else resolve(JSON.parse(line.slice('LISTENING '.length)));
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`service exited with ${code}; stderr: ${stderr}`));
    });
  });
  const ca = readFileSync(listening.caFile);
  return {
    ...listening,
    dataDir,
    stderr: () => stderr,
    call(method, path, call = {}) {
      const headers: Record<string, string> = { 'user-agent': USER_AGENT };
      let body: string | Buffer | undefined;
      if (call.json) {
        body = sortedJson(call.json);
        headers['content-type'] = 'application/json';
      } else if (call.form) {
        body = new URLSearchParams(call.form).toString();
        headers['content-type'] = 'application/x-www-form-urlencoded';
      } else if (call.raw !== undefined) {
        body = call.raw;
        headers['content-type'] = 'application/json';
      }
      if (call.token !== undefined) headers.authorization = `Bearer ${call.token}`;
      for (const [name, value] of Object.entries(call.headers ?? {})) {
        if (value === undefined) delete headers[name];
        else headers[name] = value;
      }
      if (body !== undefined) headers['content-length'] = String(Buffer.byteLength(body));
      return new Promise((resolve, reject) => {
        const req = httpsRequest({ host: '127.0.0.1', port: listening.port, method, path, headers, ca, agent: false }, (res) =>
          readAnswer(res).then(resolve, reject),
        );
        req.on('error', reject);
        req.end(body);
      });
    },
    admin(method, path, body) {
      const text = body === undefined ? undefined : JSON.stringify(body);
      return new Promise((resolve, reject) => {
        const req = httpRequest({ host: '127.0.0.1', port: listening.adminPort, method, path, agent: false }, (res) =>
          readAnswer(res).then(resolve, reject),
        );
        req.on('error', reject);
        req.end(text);
      });
    },
    stop() {
      return new Promise((resolve) => {
        if (child.exitCode !== null) return resolve();
        child.once('exit', () => resolve());
        child.kill('SIGTERM');
      });
    },
  };
}

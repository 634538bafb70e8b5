import { homedir } from 'node:os';
import { join, resolve } from 'node:path';
import type { IceServer } from './core.js';
import { POLICY } from './policy.js';
import { DEMO_ACCOUNT, type ServiceOptions } from './service.js';

export interface CommandLine extends ServiceOptions {
  help: boolean;
  ensureCa: boolean;
}

interface OptionSpec {
  flag: string;
  argument?: string;
  help: string;
  apply(options: CommandLine, value: string): void;
}

function port(flag: string, value: string): number {
  const number = Number(value);
  if (!/^\d+$/.test(value) || number > 65535) throw new Error(`${flag} needs a port from 0 to 65535, not "${value}"`);
  return number;
}

function positive(flag: string, value: string): number {
  const number = Number(value);
  if (!/^\d+$/.test(value) || number < 1 || !Number.isSafeInteger(number)) throw new Error(`${flag} needs a whole number from 1, not "${value}"`);
  return number;
}

function iceServers(value: string): IceServer[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(value);
  } catch {
    throw new Error('--ice-servers needs a JSON array');
  }
  const valid =
    Array.isArray(parsed) &&
    parsed.every(
      (entry) =>
        typeof entry === 'object' &&
        entry !== null &&
        Array.isArray(entry.urls) &&
        entry.urls.every((url: unknown) => typeof url === 'string') &&
        ['username', 'credential'].every((key) => entry[key] === undefined || typeof entry[key] === 'string'),
    );
  if (!valid) throw new Error('--ice-servers needs an array of {"urls":[...],"username"?:...,"credential"?:...}');
  return parsed as IceServer[];
}

const OPTIONS: OptionSpec[] = [
  {
    flag: '--host',
    argument: 'ADDRESS',
    help: 'address for HTTPS and WSS (default 127.0.0.1); an address off the loopback is only served when given here',
    apply: (options, value) => (options.host = value),
  },
  { flag: '--port', argument: 'PORT', help: 'HTTPS and WSS port (default 8443; 0 picks a free one)', apply: (o, v) => (o.port = port('--port', v)) },
  {
    flag: '--admin-port',
    argument: 'PORT',
    help: 'plain-HTTP admin port on 127.0.0.1 for fault switches (default 8444; 0 picks a free one)',
    apply: (o, v) => (o.adminPort = port('--admin-port', v)),
  },
  {
    flag: '--data-dir',
    argument: 'DIR',
    help: 'folder of the saved state and the server certificate (default $XDG_STATE_HOME/brenvoly-devservice)',
    apply: (o, v) => (o.dataDir = resolve(v)),
  },
  {
    flag: '--ca-dir',
    argument: 'DIR',
    help: 'folder of the development certificate authority, made on first use (default: the data folder)',
    apply: (o, v) => (o.caDir = resolve(v)),
  },
  { flag: '--strict', help: 'answer 400, naming the rule, to any request that breaks the wire rules of the API', apply: (o) => (o.strict = true) },
  {
    flag: '--seed',
    help: `create the demo account ${DEMO_ACCOUNT.email} with the password ${DEMO_ACCOUNT.password} when missing`,
    apply: (o) => (o.seed = true),
  },
  {
    flag: '--ice-servers',
    argument: 'JSON',
    help: 'ICE servers handed out with signalling tickets, as a JSON array (default [])',
    apply: (o, v) => (o.iceServers = iceServers(v)),
  },
  {
    flag: '--sign-in-attempts',
    argument: 'N',
    help: `sign-in attempts one account may make in a minute before the service answers 429 (default ${POLICY.signInAttempts})`,
    apply: (o, v) => (o.signInAttempts = positive('--sign-in-attempts', v)),
  },
  {
    flag: '--signaling-peer-timeout-ms',
    argument: 'MS',
    help: `drop a signalling peer that stays silent this long; it is pinged three times meanwhile (default ${POLICY.signalingPeerTimeoutMs})`,
    apply: (o, v) => (o.signalingPeerTimeoutMs = positive('--signaling-peer-timeout-ms', v)),
  },
  { flag: '--ensure-ca', help: 'make the certificate authority when missing, print its certificate path and exit', apply: (o) => (o.ensureCa = true) },
  { flag: '--help', help: 'show this help and exit', apply: (o) => (o.help = true) },
];

function defaultDataDir(env: NodeJS.ProcessEnv): string {
  return join(env.XDG_STATE_HOME || join(homedir(), '.local', 'state'), 'brenvoly-devservice');
}

export function parseCommandLine(args: string[], env: NodeJS.ProcessEnv): CommandLine {
  const options: CommandLine = {
    host: '127.0.0.1',
    port: 8443,
    adminPort: 8444,
    dataDir: defaultDataDir(env),
    caDir: '',
    strict: false,
    seed: false,
    iceServers: [],
    signInAttempts: POLICY.signInAttempts,
    signalingPeerTimeoutMs: POLICY.signalingPeerTimeoutMs,
    help: false,
    ensureCa: false,
  };
  for (let i = 0; i < args.length; i++) {
    const [flag, inline] = args[i]!.split(/=(.*)/s, 2) as [string, string | undefined];
    const spec = OPTIONS.find((candidate) => candidate.flag === flag);
    if (!spec) throw new Error(`unknown option ${flag}`);
    if (spec.argument === undefined) {
      if (inline !== undefined) throw new Error(`${flag} takes no value`);
      spec.apply(options, '');
      continue;
    }
    const value = inline ?? args[++i];
    if (value === undefined) throw new Error(`${flag} needs ${spec.argument}`);
    spec.apply(options, value);
  }
  options.caDir ||= options.dataDir;
  return options;
}

export function helpText(): string {
  const lines = OPTIONS.map((spec) => {
    const left = spec.argument ? `${spec.flag} ${spec.argument}` : spec.flag;
    return `  ${left.padEnd(24)} ${spec.help}`;
  });
  return [
    'Usage: devservice [options]',
    '',
    'Local stand-in of the Brenvoly remote-access service: the account and remote',
    'HTTPS API under /api/v1 and the signalling WebSocket at /api/v1/remote/signaling,',
    'served with a development certificate authority that only development builds trust.',
    'The first line on standard output is LISTENING followed by JSON with port,',
    'adminPort and caFile.',
    '',
    'Options:',
    ...lines,
    '',
    'Admin port (plain HTTP, JSON bodies):',
    '  GET /health                 answers {"ok":true,"caFile":...}: the path of the CA certificate',
    '  POST /faults                {path, method?, status?, body? | text?, delay_ms?, drop?, times?}',
    '  DELETE /faults              removes every fault',
    '  GET /requests               the last requests seen (method, path, status, error_code)',
    '  DELETE /requests            forgets them',
    '  POST /clock/advance         {ms}: moves the service clock forward',
    '  POST /signaling/send        {session_id, role, message}: sends a message to one side as the',
    '                              service; a permission_update also changes the session\'s grants',
    '  POST /signaling/close       {session_id, role, code?, reason?}: closes one side',
    '',
  ].join('\n');
}

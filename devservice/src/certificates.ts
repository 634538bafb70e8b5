import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { isIP } from 'node:net';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export interface Authority {
  certFile: string;
  keyFile: string;
}

export interface ServerCertificate {
  certFile: string;
  keyFile: string;
}

const AUTHORITY_DIR = 'authority';
const EC_KEY = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];

function openssl(args: string[], cwd: string): void {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

function authorityIn(dir: string): Authority {
  return { certFile: join(dir, 'ca.cert.pem'), keyFile: join(dir, 'ca.key.pem') };
}

// Several instances may start at once with one CA folder (parallel tests): the
// authority is made in a private folder and moved into place; whoever moves
// first wins and the others use that one.
export function ensureAuthority(caDir: string): Authority {
  const target = join(caDir, AUTHORITY_DIR);
  if (existsSync(join(target, 'ca.cert.pem'))) return authorityIn(target);
  mkdirSync(caDir, { recursive: true, mode: 0o700 });
  const staging = mkdtempSync(join(caDir, '.authority-'));
  try {
    writeFileSync(
      join(staging, 'ca.cnf'),
      [
        '[req]',
        'distinguished_name = dn',
        'prompt = no',
        'x509_extensions = ext',
        '[dn]',
        'CN = Brenvoly Development CA',
        '[ext]',
        'basicConstraints = critical, CA:TRUE, pathlen:0',
        'keyUsage = critical, keyCertSign, cRLSign',
        'subjectKeyIdentifier = hash',
        '',
      ].join('\n'),
    );
    openssl(['req', '-x509', '-new', ...EC_KEY, '-keyout', 'ca.key.pem', '-out', 'ca.cert.pem', '-days', '3650', '-config', 'ca.cnf'], staging);
    chmodSync(join(staging, 'ca.key.pem'), 0o600);
    // Whatever the umask, only the owner may change what clients are told to trust (scripts/run
    // refuses an authority that others could write).
    chmodSync(join(staging, 'ca.cert.pem'), 0o644);
    rmSync(join(staging, 'ca.cnf'));
    try {
      renameSync(staging, target);
    } catch (error) {
      const code = (error as NodeJS.ErrnoException).code;
      if (code !== 'ENOTEMPTY' && code !== 'EEXIST') throw error;
    }
  } finally {
    rmSync(staging, { recursive: true, force: true });
  }
  const authority = authorityIn(target);
  if (!existsSync(authority.certFile) || !existsSync(authority.keyFile)) {
    throw new Error(`${target} exists but holds no complete certificate authority; remove it to make a new one`);
  }
  return authority;
}

function subjectAltNames(host: string): string {
  const names = new Set(['IP:127.0.0.1', 'IP:::1', 'DNS:localhost']);
  if (host !== '0.0.0.0' && host !== '::') names.add(isIP(host) ? `IP:${host}` : `DNS:${host}`);
  return [...names].join(', ');
}

// A fresh server certificate at every start: it always names the address served.
export function issueServerCertificate(authority: Authority, dataDir: string, host: string): ServerCertificate {
  const dir = join(dataDir, 'tls');
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  writeFileSync(
    join(dir, 'server.cnf'),
    [
      '[req]',
      'distinguished_name = dn',
      'prompt = no',
      '[dn]',
      'CN = Brenvoly development service',
      '[ext]',
      'basicConstraints = critical, CA:FALSE',
      'keyUsage = critical, digitalSignature',
      'extendedKeyUsage = serverAuth',
      `subjectAltName = ${subjectAltNames(host)}`,
      'authorityKeyIdentifier = keyid',
      '',
    ].join('\n'),
  );
  const serial = randomBytes(16);
  serial[0]! &= 0x7f;
  openssl(['req', '-new', ...EC_KEY, '-keyout', 'server.key.pem', '-out', 'server.csr', '-config', 'server.cnf'], dir);
  chmodSync(join(dir, 'server.key.pem'), 0o600);
  openssl(
    [
      'x509', '-req', '-in', 'server.csr',
      '-CA', authority.certFile, '-CAkey', authority.keyFile,
      '-set_serial', `0x${serial.toString('hex')}`,
      '-days', '397', '-extfile', 'server.cnf', '-extensions', 'ext',
      '-out', 'server.cert.pem',
    ],
    dir,
  );
  return { certFile: join(dir, 'server.cert.pem'), keyFile: join(dir, 'server.key.pem') };
}

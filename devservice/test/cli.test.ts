import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { request } from 'node:https';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { freshDir, startInstance, USER_AGENT } from '../test-support/instance.js';
import { logIn } from '../test-support/world.js';

const run = promisify(execFile);
const MAIN = fileURLToPath(new URL('../src/main.js', import.meta.url));

async function exitOf(args: string[]): Promise<{ code: number; stdout: string; stderr: string }> {
  try {
    const { stdout, stderr } = await run(process.execPath, [MAIN, ...args]);
    return { code: 0, stdout, stderr };
  } catch (error) {
    const failed = error as { code: number; stdout: string; stderr: string };
    return { code: failed.code, stdout: failed.stdout, stderr: failed.stderr };
  }
}

describe('command line', () => {
  it('--help explains every option and the admin port', async () => {
    const { code, stdout } = await exitOf(['--help']);
    assert.equal(code, 0);
    for (const option of ['--host', '--port', '--admin-port', '--data-dir', '--ca-dir', '--strict', '--seed', '--ice-servers', '--sign-in-attempts', '--signaling-peer-timeout-ms', '--ensure-ca']) {
      assert.match(stdout, new RegExp(`^  ${option}\\b`, 'm'));
    }
    assert.match(stdout, /POST \/faults/);
  });

  const mistakes = [
    { args: ['--bogus'], message: /unknown option --bogus/ },
    { args: ['--port', 'http'], message: /--port needs a port/ },
    { args: ['--port', '70000'], message: /--port needs a port/ },
    { args: ['--port'], message: /--port needs PORT/ },
    { args: ['--strict=yes'], message: /--strict takes no value/ },
    { args: ['--sign-in-attempts', '0'], message: /--sign-in-attempts needs a whole number from 1/ },
    { args: ['--signaling-peer-timeout-ms', '-5'], message: /--signaling-peer-timeout-ms needs a whole number from 1/ },
    { args: ['--ice-servers', '{"urls":"stun:x"}'], message: /--ice-servers needs an array/ },
  ];
  for (const mistake of mistakes) {
    it(`refuses ${mistake.args.join(' ')} with exit code 2`, async () => {
      const { code, stderr } = await exitOf(mistake.args);
      assert.equal(code, 2);
      assert.match(stderr, mistake.message);
    });
  }

  it('--ensure-ca makes the authority once and prints its certificate path', async () => {
    const caDir = freshDir();
    const first = await exitOf(['--ensure-ca', '--ca-dir', caDir]);
    assert.equal(first.code, 0);
    const path = first.stdout.trim();
    assert.equal(path, join(caDir, 'authority', 'ca.cert.pem'));
    const certificate = readFileSync(path, 'utf8');
    assert.match(certificate, /BEGIN CERTIFICATE/);
    assert.equal((await exitOf(['--ensure-ca', '--ca-dir', caDir])).stdout.trim(), path);
    assert.equal(readFileSync(path, 'utf8'), certificate);
  });

  it('--ensure-ca leaves the certificate writable by its owner only, also under a shared umask', async () => {
    const caDir = freshDir();
    const umask = process.umask(0o002);
    try {
      const path = (await exitOf(['--ensure-ca', '--ca-dir', caDir])).stdout.trim();
      assert.equal(statSync(path).mode & 0o777, 0o644);
    } finally {
      process.umask(umask);
    }
  });
});

describe('start-up', () => {
  it('instances started together with one CA folder share one authority', async () => {
    const caDir = freshDir();
    const instances = await Promise.all([1, 2, 3].map(() => startInstance({ caDir })));
    try {
      const certificates = new Set(instances.map((instance) => readFileSync(instance.caFile, 'utf8')));
      assert.equal(certificates.size, 1);
    } finally {
      await Promise.all(instances.map((instance) => instance.stop()));
    }
  });

  it('the admin health answer names the authority the API is served with', async () => {
    const service = await startInstance();
    try {
      assert.deepEqual((await service.admin('GET', '/health')).body, { ok: true, caFile: service.caFile });
    } finally {
      await service.stop();
    }
  });

  it('serves a certificate valid for localhost too', async () => {
    const service = await startInstance();
    try {
      const status = await new Promise<number>((resolve, reject) => {
        const req = request(
          { host: 'localhost', port: service.port, path: '/api/v1/remote/devices', ca: readFileSync(service.caFile), headers: { 'user-agent': USER_AGENT } },
          (res) => {
            res.resume();
            resolve(res.statusCode ?? 0);
          },
        );
        req.on('error', reject);
        req.end();
      });
      assert.equal(status, 400);
    } finally {
      await service.stop();
    }
  });

  it('--seed creates the demo account, once', async () => {
    const dataDir = freshDir();
    for (let round = 0; round < 2; round++) {
      const service = await startInstance({ dataDir, args: ['--seed'] });
      try {
        await logIn(service, 'demo@example.com', 'Demo-Passw0rd!');
      } finally {
        await service.stop();
      }
    }
  });
});

#!/usr/bin/env node
import { ensureAuthority } from './certificates.js';
import { helpText, parseCommandLine, type CommandLine } from './options.js';
import { startService } from './service.js';

async function main(): Promise<number> {
  let options: CommandLine;
  try {
    options = parseCommandLine(process.argv.slice(2), process.env);
  } catch (error) {
    console.error(`devservice: ${(error as Error).message} (see --help)`);
    return 2;
  }
  if (options.help) {
    process.stdout.write(helpText());
    return 0;
  }
  if (options.ensureCa) {
    console.log(ensureAuthority(options.caDir).certFile);
    return 0;
  }
  const service = await startService(options);
  console.log(`LISTENING ${JSON.stringify({ port: service.port, adminPort: service.adminPort, caFile: service.caFile })}`);
  console.error(`devservice: https://${options.host}:${service.port}/api/v1 (admin http://127.0.0.1:${service.adminPort})`);
  console.error(`devservice: development CA certificate ${service.caFile}`);
  console.error(`devservice: state in ${options.dataDir}${options.strict ? ', strict wire rules' : ''}`);
  await new Promise<void>((resolve) => {
    process.once('SIGINT', resolve);
    process.once('SIGTERM', resolve);
  });
  await service.close();
  return 0;
}

main().then(
  (code) => process.exit(code),
  (error: unknown) => {
    console.error(`devservice: ${error instanceof Error ? error.message : String(error)}`);
    process.exit(1);
  },
);

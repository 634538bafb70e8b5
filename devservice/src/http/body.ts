import type { IncomingMessage } from 'node:http';
import { ServiceError } from '../errors.js';

export const MAX_BODY_BYTES = 1024 * 1024;

export const bodyTooLarge = () =>
  new ServiceError(413, 'payload_too_large', `The request body is larger than ${MAX_BODY_BYTES} bytes.`);

export async function readBody(request: IncomingMessage): Promise<Buffer> {
  const declared = Number(request.headers['content-length'] ?? 0);
  if (declared > MAX_BODY_BYTES) throw bodyTooLarge();
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request) {
    size += (chunk as Buffer).length;
    if (size > MAX_BODY_BYTES) throw bodyTooLarge();
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

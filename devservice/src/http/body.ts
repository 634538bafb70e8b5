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
  // A refused body stays readable, so its rest can be discarded before the answer.
  for await (const chunk of request.iterator({ destroyOnReturn: false })) {
    size += (chunk as Buffer).length;
    if (size > MAX_BODY_BYTES) throw bodyTooLarge();
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

const MAX_DISCARDED_BYTES = 64 * 1024 * 1024;

/** Reads and drops the rest of a body the service refused. Closing a connection with unread bytes
 * resets it, and the client would lose the answer; a body beyond any sense ends the connection. */
export async function discardRest(request: IncomingMessage): Promise<void> {
  let size = 0;
  for await (const chunk of request) {
    size += (chunk as Buffer).length;
    if (size > MAX_DISCARDED_BYTES) {
      request.socket.destroy();
      return;
    }
  }
}

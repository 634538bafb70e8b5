// Every failure the service answers is one ServiceError; its body is the one
// shape that both of the app's error readers understand: the remote API reads
// error.details.code / error.details.message, the account API reads the
// message from error.details.
export class ServiceError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

export function errorBody(code: string, message: string): unknown {
  return { error: { type: code, message, details: { code, message } } };
}

export const notFound = (code: string, message: string) => new ServiceError(404, code, message);
export const validationFailed = (message: string) => new ServiceError(422, 'validation_error', message);
export const wireRuleBroken = (rule: string) => new ServiceError(400, 'wire_rule_violated', `Wire rule broken: ${rule}.`);
export const conflict = (code: string, message: string) => new ServiceError(409, code, message);
export const forbidden = (code: string, message: string) => new ServiceError(403, code, message);
export const unauthorized = (code: string, message: string) => new ServiceError(401, code, message);
export const tooManyRequests = (code: string, message: string) => new ServiceError(429, code, message);

// The line the controller's window shows under "Connection failed". A code this system names
// is shown as it is; text that the peer or anyone else chose never is.
import { sessionEndReasons } from "../session/endReasons";
import { transportFailureCodes } from "../session/phases";

export const REMOTE_CONNECTION_FAILED = "The remote connection failed.";

const shownCodes: ReadonlySet<string> = new Set([...transportFailureCodes, ...sessionEndReasons.filter((reason) => reason !== "failure")]);

export function transportFailureText(lastError: string): string {
  return shownCodes.has(lastError) ? lastError : REMOTE_CONNECTION_FAILED;
}

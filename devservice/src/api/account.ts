import type { Core } from '../core.js';
import { conflict, tooManyRequests, unauthorized, validationFailed } from '../errors.js';
import { text } from '../http/fields.js';
import { ascendingJson, created, noContent, ok, type Route } from '../http/route.js';
import { POLICY } from '../policy.js';
import { digest, hashPassword, newId, newSecret, verifyPassword } from '../secrets.js';
import type { Account } from '../state.js';

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

// A hash to verify against when the e-mail is unknown, so that a wrong e-mail
// and a wrong password take the same time.
const decoyHash = hashPassword(newSecret());

export function passwordProblem(password: string): string | null {
  const long = password.length >= POLICY.passwordMinLength && password.length <= POLICY.passwordMaxLength;
  const mixed = /[a-z]/.test(password) && /[A-Z]/.test(password) && /[0-9]/.test(password) && /[^A-Za-z0-9]/.test(password);
  return long && mixed
    ? null
    : `The password must have ${POLICY.passwordMinLength} to ${POLICY.passwordMaxLength} characters with an uppercase letter, a lowercase letter, a number and a symbol.`;
}

function nameProblem(label: string, value: string): string | null {
  const trimmed = value.trim();
  return trimmed.length === 0 || trimmed.length > 100 ? `The ${label} must have 1 to 100 characters.` : null;
}

export interface NewAccount {
  email: string;
  firstName: string;
  lastName: string;
  password: string;
}

export async function createAccount(core: Core, details: NewAccount, now: number): Promise<Account> {
  const problem =
    (EMAIL.test(details.email) ? null : 'Enter a valid email address.') ??
    nameProblem('first name', details.firstName) ??
    nameProblem('last name', details.lastName) ??
    passwordProblem(details.password);
  if (problem) throw validationFailed(problem);
  const email = details.email.toLowerCase();
  if (core.state.accounts.some((account) => account.email === email)) {
    throw conflict('email_taken', 'An account with this email address already exists.');
  }
  const account: Account = {
    id: newId(),
    publicUserId: newId(),
    email,
    firstName: details.firstName.trim(),
    lastName: details.lastName.trim(),
    passwordHash: await hashPassword(details.password),
    createdAt: now,
  };
  core.state.accounts.push(account);
  return account;
}

function issueTokens(core: Core, accountId: string, familyId: string, now: number) {
  const accessToken = newSecret();
  const refreshToken = newSecret();
  core.state.accessTokens.push({ digest: digest(accessToken), accountId, familyId, expiresAt: now + POLICY.accessTokenTtlMs });
  core.state.refreshTokens.push({
    digest: digest(refreshToken),
    accountId,
    familyId,
    expiresAt: now + POLICY.refreshTokenTtlMs,
    rotatedAt: null,
  });
  return { access_token: accessToken, refresh_token: refreshToken, token_type: 'bearer' };
}

function endTokenFamily(core: Core, familyId: string): void {
  core.state.refreshTokens = core.state.refreshTokens.filter((token) => token.familyId !== familyId);
  core.state.accessTokens = core.state.accessTokens.filter((token) => token.familyId !== familyId);
}

// Counts this attempt against the account (known or not, so the answer tells nothing about
// which addresses exist); past the limit the attempt is refused before the password is checked.
function countSignInAttempt(core: Core, email: string, now: number): void {
  const recent = (core.signInAttempts.get(email) ?? []).filter((at) => now - at < POLICY.signInWindowMs);
  if (recent.length >= core.signInAttemptLimit) {
    core.signInAttempts.set(email, recent);
    throw tooManyRequests('too_many_sign_in_attempts', 'Too many sign-in attempts for this account. Wait a minute and try again.');
  }
  recent.push(now);
  core.signInAttempts.set(email, recent);
}

const invalidRefreshToken = () => unauthorized('invalid_refresh_token', 'The refresh token is not valid.');

export const accountRoutes: Route[] = [
  {
    method: 'POST',
    path: '/api/v1/auth/signup',
    auth: 'none',
    body: ascendingJson([text('email'), text('first_name'), text('last_name'), text('otp_channel'), text('password'), text('role')]),
    async handle({ core, fields, now }) {
      if (fields.otp_channel !== 'email') throw validationFailed('The field otp_channel must be "email".');
      if (fields.role !== 'client') throw validationFailed('The field role must be "client".');
      const account = await createAccount(
        core,
        {
          email: fields.email as string,
          firstName: fields.first_name as string,
          lastName: fields.last_name as string,
          password: fields.password as string,
        },
        now,
      );
      return created({
        public_user_id: account.publicUserId,
        email: account.email,
        first_name: account.firstName,
        last_name: account.lastName,
      });
    },
  },
  {
    method: 'POST',
    path: '/api/v1/auth/login',
    auth: 'none',
    body: { kind: 'form', fields: [text('username'), text('password')] },
    async handle({ core, fields, now }) {
      const email = (fields.username as string).toLowerCase();
      countSignInAttempt(core, email, now);
      const account = core.state.accounts.find((candidate) => candidate.email === email);
      const passwordMatches = await verifyPassword(fields.password as string, account?.passwordHash ?? (await decoyHash));
      if (!account || !passwordMatches) throw unauthorized('invalid_credentials', 'The email or password is incorrect.');
      return ok(issueTokens(core, account.id, newId(), now));
    },
  },
  {
    method: 'POST',
    path: '/api/v1/auth/refresh',
    auth: 'none',
    body: ascendingJson([text('refresh_token')]),
    handle({ core, fields, now }) {
      const presented = digest(fields.refresh_token as string);
      const token = core.state.refreshTokens.find((candidate) => candidate.digest === presented);
      if (!token || token.expiresAt <= now) throw invalidRefreshToken();
      if (token.rotatedAt !== null) {
        // A rotated token came back: someone holds a copy, so the whole sign-in ends.
        endTokenFamily(core, token.familyId);
        throw unauthorized('refresh_token_reused', 'The refresh token was already used; sign in again.');
      }
      token.rotatedAt = now;
      return ok(issueTokens(core, token.accountId, token.familyId, now));
    },
  },
  {
    method: 'POST',
    path: '/api/v1/auth/logout',
    auth: 'none',
    body: ascendingJson([text('refresh_token')]),
    handle({ core, fields }) {
      const presented = digest(fields.refresh_token as string);
      const token = core.state.refreshTokens.find((candidate) => candidate.digest === presented);
      if (token) endTokenFamily(core, token.familyId);
      return noContent;
    },
  },
];

import { useEffect, useState, type FormEvent } from "react";
import { invoke } from "../core/bridge";
import { failureMessage } from "../core/failures";
import { LockIcon, ShieldCheckIcon, UserPlusIcon } from "../core/icons";
import { sleep } from "../core/timing";
import { useAuth } from "./AuthProvider";
import { BrandMark } from "./BrandMark";
import { SIGN_IN_WINDOW_SIZE, sizeMainWindow } from "./mainWindowSize";
import { SignUpProgress } from "./SignUpProgress";

type Mode = "login" | "signup";
export type SignUpPhase = "idle" | "creating" | "created";

const SIGN_IN_AFTER_SIGN_UP_MS = 1_250;

const field = (form: HTMLFormElement, name: string) => String(new FormData(form).get(name) ?? "");

function headingFor(mode: Mode, phase: SignUpPhase): { heading: string; intro: string } {
  if (mode === "login") return { heading: "Sign in to this device", intro: "Sign in to access this device securely." };
  if (phase === "created") {
    return { heading: "Account created", intro: "Your account is ready. We are signing you in and preparing this device." };
  }
  if (phase === "creating") return { heading: "Creating your account", intro: "Securing your Brenvoly Remote account." };
  return { heading: "Create your account", intro: "Create a Brenvoly Remote account, then continue straight to your device." };
}

function ErrorSlot({ message }: { message: string }) {
  return (
    <div className="auth-error-slot">
      <div className={message ? "auth-error visible" : "auth-error"} role={message ? "alert" : undefined}>
        {message || "\u00a0"}
      </div>
    </div>
  );
}

interface TextFieldProps {
  id: string;
  caption: string;
  name: string;
  type: "email" | "password" | "text";
  autoComplete: string;
  autoFocus?: boolean;
  minLength?: number;
}

function TextField({ id, caption, ...input }: TextFieldProps) {
  return (
    <label htmlFor={id}>
      <span>{caption}</span>
      <input id={id} required {...input} />
    </label>
  );
}

export function SignInScreen({ restoreError, onRetryRestore }: { restoreError: string; onRetryRestore: () => Promise<void> }) {
  const { login } = useAuth();
  const [mode, setMode] = useState<Mode>("login");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [phase, setPhase] = useState<SignUpPhase>("idle");

  useEffect(() => sizeMainWindow(SIGN_IN_WINDOW_SIZE), []);

  const switchMode = () => {
    if (busy) return;
    setMode(mode === "login" ? "signup" : "login");
    setPhase("idle");
    setError("");
  };

  const signIn = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busy) return;
    const form = event.currentTarget;
    setBusy(true);
    setError("");
    try {
      await login(field(form, "username").trim(), field(form, "password"));
    } catch (failure) {
      setError(failureMessage(failure, "Login failed. Check your email and password."));
    } finally {
      setBusy(false);
    }
  };

  const signUp = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busy) return;
    const form = event.currentTarget;
    const account = {
      firstName: field(form, "firstName").trim(),
      lastName: field(form, "lastName").trim(),
      email: field(form, "email").trim(),
      password: field(form, "password"),
    };
    let created = false;
    setBusy(true);
    setError("");
    setPhase("creating");
    try {
      await invoke("auth_signup", account);
      created = true;
      setPhase("created");
      await sleep(SIGN_IN_AFTER_SIGN_UP_MS);
      await login(account.email, account.password);
    } catch (failure) {
      setPhase("idle");
      if (created) {
        setMode("login");
        setError(failureMessage(failure, "Account created successfully. Sign in to continue."));
      } else {
        // The names and the address stay for the next try; the password is typed again.
        (form.elements.namedItem("password") as HTMLInputElement).value = "";
        setError(failureMessage(failure, "Account creation failed. Please try again."));
      }
    } finally {
      setBusy(false);
    }
  };

  const { heading, intro } = headingFor(mode, phase);
  return (
    <main className="auth-screen">
      <section className="auth-panel">
        <header className="auth-heading">
          <BrandMark />
          <div>
            <span>BRENVOLY REMOTE</span>
            <h1>{heading}</h1>
          </div>
        </header>
        <p className="auth-intro">{intro}</p>

        {mode === "login" && (
          <form className="auth-form" autoComplete="on" onSubmit={(event) => void signIn(event)}>
            <TextField id="brenvoly-login-email" caption="Email address" name="username" type="email" autoComplete="username" autoFocus />
            <TextField id="brenvoly-login-password" caption="Password" name="password" type="password" autoComplete="current-password" minLength={8} />
            <ErrorSlot message={error || restoreError} />
            <button type="submit" className="auth-submit" disabled={busy}>
              <LockIcon size={17} />
              {busy ? "Signing in..." : "Sign in"}
            </button>
          </form>
        )}

        {mode === "signup" && phase !== "idle" && <SignUpProgress phase={phase} />}

        {/* Hidden, not removed, while the account is made: a failure brings back what was typed. */}
        {mode === "signup" && (
          <form className="auth-form" autoComplete="on" hidden={phase !== "idle"} onSubmit={(event) => void signUp(event)}>
            <div className="auth-name-grid">
              <TextField id="brenvoly-signup-first-name" caption="First name" name="firstName" type="text" autoComplete="given-name" autoFocus />
              <TextField id="brenvoly-signup-last-name" caption="Last name" name="lastName" type="text" autoComplete="family-name" />
            </div>
            <TextField id="brenvoly-signup-email" caption="Email address" name="email" type="email" autoComplete="email" />
            <TextField id="brenvoly-signup-password" caption="Password" name="password" type="password" autoComplete="new-password" minLength={8} />
            <p className="auth-password-note">8+ characters with uppercase, lowercase, number and symbol.</p>
            <ErrorSlot message={error} />
            <button type="submit" className="auth-submit" disabled={busy}>
              <UserPlusIcon size={17} />
              Create account
            </button>
          </form>
        )}

        {(mode === "login" || phase === "idle") && (
          <p className="auth-mode-switch">
            {mode === "login" ? "New to Brenvoly Remote? " : "Already have an account? "}
            <button type="button" className="auth-mode-link" disabled={busy} onClick={switchMode}>
              {mode === "login" ? "Create account" : "Sign in"}
            </button>
          </p>
        )}

        {mode === "login" && (
          <div className="auth-retry-slot">
            <button
              type="button"
              className="auth-retry"
              disabled={!restoreError}
              aria-hidden={restoreError ? undefined : true}
              tabIndex={restoreError ? undefined : -1}
              onClick={() => void onRetryRestore()}
            >
              Retry saved session
            </button>
          </div>
        )}

        <footer className="auth-security-note">
          <ShieldCheckIcon size={17} />
          Your Remote sign-in stays protected on this device.
        </footer>
      </section>
    </main>
  );
}

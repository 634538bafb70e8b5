import type { SignUpPhase } from "./SignInScreen";

export function SignUpProgress({ phase }: { phase: Exclude<SignUpPhase, "idle"> }) {
  const created = phase === "created";
  return (
    <div className={`auth-signup-status ${created ? "is-complete" : "is-creating"}`} aria-live="polite">
      <div className="auth-signup-visual">
        <svg viewBox="0 0 72 72" aria-hidden="true">
          <circle className="auth-signup-progress-track" cx="36" cy="36" r="30" pathLength={100} />
          <circle className="auth-signup-progress-ring" cx="36" cy="36" r="30" pathLength={100} />
          <path className="auth-signup-check" d="M23 37.5 31.5 46 49.5 26" pathLength={100} />
        </svg>
      </div>
      <strong>{created ? "Account created" : "Creating your account"}</strong>
      <p>{created ? "Signing you in and preparing this device..." : "Please keep Brenvoly Remote open for a moment."}</p>
    </div>
  );
}

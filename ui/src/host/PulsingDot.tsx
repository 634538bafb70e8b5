import { useEffect, useState, type CSSProperties } from "react";

// The minimal indicator's live dot pulses every 1.8 s, down to 55 % opacity and 85 % size
// halfway, in six steps from a timer: a CSS animation would have the web engine draw the
// window sixty times a second, which was most of what a host sharing a still screen cost.
const PULSE_PERIOD_MS = 1_800;
// How far into the pulse each step is: ease-in-out at 0, 1/3, 2/3 and 1 of each half.
const PULSE_STEPS = [0, 0.26, 0.74, 1, 0.74, 0.26];

export function PulsingDot() {
  const [step, setStep] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setStep((current) => (current + 1) % PULSE_STEPS.length), PULSE_PERIOD_MS / PULSE_STEPS.length);
    return () => clearInterval(timer);
  }, []);
  return <span className="host-indicator-dot" style={{ "--pulse": PULSE_STEPS[step] } as CSSProperties} />;
}

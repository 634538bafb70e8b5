// The keys and buttons the host holds down because of this controller. When the window or the
// picture loses focus their releases never arrive, so they are sent on our own.
//
// The host lets go of a key it has heard nothing of for 2 s, so that a vanished controller leaves
// nothing pressed. Other keys repeat on their own while held; a modifier does not, so its press
// is sent again while it is held quietly, which the host takes as "still held".
import type { ControlEvent, MouseButtonName } from "../session/protocol";

export const mouseButtonNames: Partial<Record<number, MouseButtonName>> = { 0: "left", 1: "middle", 2: "right" };

// How long a modifier is held without a press sent before its press is sent again.
export const heldModifierRefreshMs = 500;

const modifierCodes: ReadonlySet<string> = new Set([
  "ShiftLeft",
  "ShiftRight",
  "ControlLeft",
  "ControlRight",
  "AltLeft",
  "AltRight",
]);

export class HeldInput {
  // code → when its press was last sent
  private readonly keys = new Map<string, number>();
  private readonly buttons = new Set<MouseButtonName>();

  // Records an event the host has been sent at `now` (milliseconds).
  note(event: ControlEvent, now: number = performance.now()): void {
    if (event.kind === "key") {
      if (event.down) this.keys.set(event.code, now);
      else this.keys.delete(event.code);
    } else if (event.kind === "mouse_button") {
      if (event.down) this.buttons.add(event.button);
      else this.buttons.delete(event.button);
    }
  }

  isKeyHeld(code: string): boolean {
    return this.keys.has(code);
  }

  // The presses of the modifiers whose press was last sent `heldModifierRefreshMs` or more
  // before `now`; note them once they are sent.
  quietModifierPresses(now: number): ControlEvent[] {
    return [...this.keys]
      .filter(([code, sentAt]) => modifierCodes.has(code) && now - sentAt >= heldModifierRefreshMs)
      .map(([code]): ControlEvent => ({ kind: "key", code, down: true }));
  }

  // The releases of everything held, keys first; nothing is held afterwards.
  releaseAll(): ControlEvent[] {
    const releases: ControlEvent[] = [
      ...[...this.keys.keys()].map((code): ControlEvent => ({ kind: "key", code, down: false })),
      ...[...this.buttons].map((button): ControlEvent => ({ kind: "mouse_button", button, down: false })),
    ];
    this.keys.clear();
    this.buttons.clear();
    return releases;
  }
}

export function wheelEvent(deltaX: number, deltaY: number): ControlEvent {
  return { kind: "wheel", delta_x: Math.sign(deltaX) * 120, delta_y: -Math.sign(deltaY) * 120 };
}
